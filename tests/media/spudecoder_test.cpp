#include "spudecoder.h"

#include <gtest/gtest.h>

using namespace stillmark::media;

namespace
{

/// A 4x2 subpicture at (10,20): top line codes 1,1,3,3, bottom line code 2 to the end; shown
/// at once and hidden after 50 delay units.
std::vector<uint8_t> sampleUnit()
{
    std::vector<uint8_t> unit = { 0x00, 0x25, 0x00, 0x07,
        0x9b, // top field: run 2 of code 1, run 2 of code 3
        0x00, 0x02, // bottom field: code 2 to the end of the line
        // First control sequence: delay 0, next at 31.
        0x00, 0x00, 0x00, 0x1f, 0x03, 0xa5, 0x70, // colours for codes 3, 2, 1, 0: 10, 5, 7, 0
        0x04, 0xf8, 0xf0, // opacities: 15, 8, 15, 0
        0x05, 0x00, 0xa0, 0x0d, 0x01, 0x40, 0x15, // x 10..13, y 20..21
        0x06, 0x00, 0x04, 0x00, 0x05, // field offsets
        0x01, 0xff,
        // Second: after 50 units, hide; it names itself as the last.
        0x00, 0x32, 0x00, 0x1f, 0x02, 0xff };
    return unit;
}

VideoFrame blackFrame(int width, int height)
{
    VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.stride = width * 4;
    frame.pixels.assign(size_t(frame.stride) * size_t(height), 0);
    return frame;
}

int blue(const VideoFrame &frame, int x, int y)
{
    return frame.pixels[size_t(y) * size_t(frame.stride) + size_t(x) * 4];
}

TEST(SpuDecoderTest, DecodesAreaFieldsColoursOpacitiesAndTimes)
{
    const auto unit = sampleUnit();
    ASSERT_EQ(unit.size(), 0x25u);
    const auto sub = decodeSubpicture(unit.data(), unit.size());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->left, 10);
    EXPECT_EQ(sub->top, 20);
    EXPECT_EQ(sub->width, 4);
    EXPECT_EQ(sub->height, 2);
    EXPECT_EQ(sub->codes(), (std::vector<uint8_t> { 1, 1, 3, 3, 2, 2, 2, 2 }));
    EXPECT_EQ(sub->colour, (std::array<uint8_t, 4> { 0, 7, 5, 10 }));
    EXPECT_EQ(sub->alpha, (std::array<uint8_t, 4> { 0, 15, 8, 15 }));
    EXPECT_EQ(sub->start, 0);
    EXPECT_EQ(sub->end, 50 * 1024);
    EXPECT_FALSE(sub->forced);
    EXPECT_TRUE(sub->covers(0));
    EXPECT_FALSE(sub->covers(50 * 1024));
}

TEST(SpuDecoderTest, TruncatedUnitsAreRejectedWithoutReadingPastTheirEnd)
{
    const auto unit = sampleUnit();
    for (size_t length = 0; length < 30; ++length) {
        // A copy of exactly `length` bytes lets a memory checker see any overrun.
        const std::vector<uint8_t> part(unit.begin(), unit.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(decodeSubpicture(part.data(), part.size())) << length;
    }
}

TEST(SpuDecoderTest, AreasBeyondTheVideoFrameAreRefused)
{
    // Area bytes: x1 (12 bits), x2 (12 bits), y1, y2.
    struct Case
    {
        std::array<uint8_t, 6> area;
        bool accepted;
    } cases[] = {
        { { 0x00, 0x02, 0xcf, 0x00, 0x02, 0x3f }, true }, // 0..719 x 0..575: the whole PAL frame
        { { 0x00, 0x02, 0xd0, 0x00, 0x00, 0x01 }, false }, // x2 = 720
        { { 0x00, 0x00, 0x03, 0x00, 0x02, 0x40 }, false }, // y2 = 576
        { { 0x00, 0x0f, 0xff, 0x00, 0x0f, 0xff }, false }, // 4096 x 4096, as crafted units claim
    };
    for (const Case &c : cases) {
        auto unit = sampleUnit();
        std::copy(c.area.begin(), c.area.end(), unit.begin() + 18);
        const auto sub = decodeSubpicture(unit.data(), unit.size());
        EXPECT_EQ(bool(sub), c.accepted) << int(c.area[2]) << " " << int(c.area[5]);
        if (sub) {
            EXPECT_EQ(sub->codes().size(), size_t(720 * 576));
        }
    }
}

TEST(SpuDecoderTest, ControlSequencesPointingBackEndTheWalk)
{
    auto unit = sampleUnit();
    // The second sequence names the first again instead of itself.
    unit[34] = 0x07;
    const auto sub = decodeSubpicture(unit.data(), unit.size());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->end, 50 * 1024);
    EXPECT_EQ(sub->width, 4);
}

TEST(SpuDecoderTest, AssemblerJoinsPacketsAndRestartsOnANewTimestamp)
{
    const auto unit = sampleUnit();
    SpuAssembler assembler;
    EXPECT_FALSE(assembler.feed(unit.data(), 10, 9000));
    // A unit cut short by a new timestamped packet is dropped, the new one kept.
    EXPECT_FALSE(assembler.feed(unit.data(), 1, 18000));
    EXPECT_FALSE(assembler.feed(unit.data() + 1, 20, NoTimestamp));
    const auto whole = assembler.feed(unit.data() + 21, unit.size() - 21, NoTimestamp);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->first, unit);
    EXPECT_EQ(whole->second, 18000);
}

TEST(SpuDecoderTest, CompositeBlendsByOpacityAndTheButtonHighlightRecolours)
{
    const auto sub = decodeSubpicture(sampleUnit().data(), sampleUnit().size());
    ASSERT_TRUE(sub);
    SubpictureClut clut {};
    clut[7] = 0x00eb8080; // white
    clut[10] = 0x00eb8080;
    clut[5] = 0x007e8080; // grey, 128 in full range
    clut[3] = 0x00108080; // black

    VideoFrame plain = blackFrame(16, 24);
    compositeSubpicture(plain, *sub, clut, ButtonHighlight {});
    EXPECT_EQ(blue(plain, 10, 20), 255);
    EXPECT_EQ(blue(plain, 13, 20), 255);
    EXPECT_NEAR(blue(plain, 11, 21), 128 * 8 / 15, 1);
    EXPECT_EQ(blue(plain, 9, 20), 0);
    EXPECT_EQ(blue(plain, 14, 21), 0);

    // Button over columns 12..13 of the top line: code 3 turns grey, others vanish.
    ButtonHighlight button;
    button.on = true;
    button.left = 11;
    button.top = 20;
    button.right = 13;
    button.bottom = 20;
    button.palette = (0x5u << 28) | (0x3u << 20) | (0xfu << 12);
    VideoFrame lit = blackFrame(16, 24);
    compositeSubpicture(lit, *sub, clut, button);
    EXPECT_EQ(blue(lit, 10, 20), 255);
    EXPECT_EQ(blue(lit, 11, 20), 0);
    EXPECT_NEAR(blue(lit, 12, 20), 128, 1);
    EXPECT_NEAR(blue(lit, 12, 21), 128 * 8 / 15, 1);

    // A subpicture reaching past the frame is clipped.
    VideoFrame small = blackFrame(12, 21);
    compositeSubpicture(small, *sub, clut, ButtonHighlight {});
    EXPECT_EQ(blue(small, 11, 20), 255);
}

} // namespace
