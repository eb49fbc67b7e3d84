#include "deinterlacer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

using namespace stillmark::media;

namespace
{

constexpr int BarWidth = 16;

/// A picture of a bright vertical bar moving right on a dark ground. Interlaced, the odd lines
/// are the later field and see the bar BarWidth further on: the combing of a moving edge.
/// Progressive, the ground has fine horizontal lines that a deinterlacer would blur.
OwnedFrame barPicture(int x, bool interlaced, int width = 720, int height = 576)
{
    OwnedFrame frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    frame->interlaced_frame = interlaced ? 1 : 0;
    frame->top_field_first = 1;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = frame->data[0] + y * frame->linesize[0];
        const int left = interlaced && y % 2 == 1 ? x + BarWidth : x;
        for (int i = 0; i < width; ++i)
            row[i] = i >= left && i < left + BarWidth ? 235 : interlaced || y % 2 == 0 ? 16 : 90;
    }
    for (int plane : { 1, 2 })
        for (int y = 0; y < height / 2; ++y)
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, size_t(width / 2));
    return frame;
}

/// Mean absolute difference between neighbouring lines of the luma plane in columns
/// [left, right): where a moving edge combs.
double lineToLine(const AVFrame &frame, int left, int right)
{
    int64_t sum = 0;
    for (int y = 0; y + 1 < frame.height; ++y) {
        const uint8_t *a = frame.data[0] + y * frame.linesize[0];
        const uint8_t *b = a + frame.linesize[0];
        for (int x = left; x < right; ++x)
            sum += std::abs(int(a[x]) - int(b[x]));
    }
    return double(sum) / (double(right - left) * (frame.height - 1));
}

/// Mean column of the bright pixels of line `y`.
double barCentre(const AVFrame &frame, int y)
{
    double sum = 0, weight = 0;
    const uint8_t *row = frame.data[0] + y * frame.linesize[0];
    for (int x = 0; x < frame.width; ++x) {
        const double w = std::max(0, int(row[x]) - 16);
        sum += w * x;
        weight += w;
    }
    return weight > 0 ? sum / weight : -1;
}

bool samePlanes(const AVFrame &a, const AVFrame &b)
{
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return false;
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? a.height : a.height / 2;
        const int bytes = plane == 0 ? a.width : a.width / 2;
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(
                    a.data[plane] + y * a.linesize[plane], b.data[plane] + y * b.linesize[plane], size_t(bytes)))
                return false;
    }
    return true;
}

/// What the engine attaches to a picture.
struct Meta
{
    int title = 0;
    int64_t index = 0;
    uint64_t generation = 0;
    uint64_t segment = 0;
    bool isTarget = false;
    std::string note;

    bool operator==(const Meta &) const = default;
};

using Outputs = std::vector<Deinterlacer<Meta>::Output>;

void append(Outputs &to, Outputs from)
{
    for (auto &output : from)
        to.push_back(std::move(output));
}

TEST(DeinterlacerTest, CombingOfInterlacedPicturesIsRemovedAndProgressiveOnesPassBitForBit)
{
    Deinterlacer<Meta> deinterlacer;
    struct Input
    {
        OwnedFrame frame;
        Meta meta;
    };
    std::vector<Input> inputs;
    for (int i = 0; i < 6; ++i) {
        // Two progressive pictures amid interlaced ones: the filter must pass them untouched
        // even with interlaced neighbours.
        const bool interlaced = i != 2 && i != 3;
        inputs.push_back(
            Input { barPicture(100 + 24 * i, interlaced), Meta { 1, i, 7, 2, i == 4, std::to_string(i) } });
        ASSERT_TRUE(inputs.back().frame);
    }
    Outputs outputs;
    for (size_t i = 0; i < inputs.size(); ++i) {
        auto ready = deinterlacer.push(inputs[i].frame.get(), inputs[i].meta);
        // Each picture waits for its successor.
        EXPECT_EQ(ready.size(), i == 0 ? 0u : 1u) << "after picture " << i;
        append(outputs, std::move(ready));
    }
    EXPECT_TRUE(deinterlacer.holding());
    append(outputs, deinterlacer.flush());
    EXPECT_FALSE(deinterlacer.holding());

    ASSERT_EQ(outputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const AVFrame &in = *inputs[i].frame;
        const AVFrame &out = *outputs[i].frame;
        EXPECT_EQ(outputs[i].meta, inputs[i].meta);
        ASSERT_EQ(out.width, in.width);
        ASSERT_EQ(out.height, in.height);
        if (!in.interlaced_frame) {
            EXPECT_TRUE(samePlanes(in, out));
            continue;
        }
        // The input alternates between two bar positions line by line; the output shows one
        // bar, and it is this picture's, not a neighbour's.
        const int x = 100 + 24 * int(i);
        const double combed = lineToLine(in, x, x + 2 * BarWidth);
        EXPECT_GT(combed, 200.0);
        EXPECT_LT(lineToLine(out, x, x + 2 * BarWidth), combed / 8) << "combing left";
        for (int y : { 100, 101, 300, 301 })
            EXPECT_NEAR(barCentre(out, y), x + BarWidth / 2.0, BarWidth) << "line " << y;
    }
}

TEST(DeinterlacerTest, OrderAndMetadataHoldAcrossASizeChangeAndResetDropsTheHeldPicture)
{
    Deinterlacer<Meta> deinterlacer;
    Outputs outputs;
    const struct
    {
        int width, height;
        bool interlaced;
    } sizes[] = { { 720, 576, true }, { 720, 576, true }, { 352, 288, true }, { 352, 288, false }, { 720, 480, true } };
    std::vector<Meta> metas;
    for (int i = 0; i < 5; ++i) {
        const auto frame = barPicture(40 + 8 * i, sizes[i].interlaced, sizes[i].width, sizes[i].height);
        metas.push_back(Meta { 2, 10 + i, 3, uint64_t(i), false, "size " + std::to_string(i) });
        append(outputs, deinterlacer.push(frame.get(), metas.back()));
    }
    append(outputs, deinterlacer.flush());
    ASSERT_EQ(outputs.size(), metas.size());
    for (size_t i = 0; i < metas.size(); ++i) {
        EXPECT_EQ(outputs[i].meta, metas[i]);
        EXPECT_EQ(outputs[i].frame->width, sizes[i].width);
        EXPECT_EQ(outputs[i].frame->height, sizes[i].height);
    }

    // A flush with nothing held gives nothing; a reset forgets the held picture, and the next
    // one starts afresh.
    EXPECT_TRUE(deinterlacer.flush().empty());
    const auto first = barPicture(50, true);
    const auto second = barPicture(80, true);
    EXPECT_TRUE(deinterlacer.push(first.get(), Meta { 1, 1, 9, 0, false, "dropped" }).empty());
    deinterlacer.reset();
    EXPECT_FALSE(deinterlacer.holding());
    EXPECT_TRUE(deinterlacer.flush().empty());
    EXPECT_TRUE(deinterlacer.push(second.get(), Meta { 1, 2, 9, 0, true, "after reset" }).empty());
    const auto last = deinterlacer.flush();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].meta, (Meta { 1, 2, 9, 0, true, "after reset" }));
    EXPECT_NEAR(barCentre(*last[0].frame, 200), 80 + BarWidth / 2.0, BarWidth);
}

} // namespace
