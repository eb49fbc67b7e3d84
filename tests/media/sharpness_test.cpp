// The one-field sharpness measure: on small pictures made here, and on the frames of the sharp
// test disc as the engine decodes them. That disc shows one fixed texture per frame, clean in
// frame 27, combed or blurred by known amounts elsewhere (tools/discgen/framegen.cpp).

#include "sharpness.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "enginetesting.h"
#include "mediaengine.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{

/// A grey BGRX picture whose every pixel has the value `grey(x, y)`; rows are `stride` bytes
/// apart, the padding after each row filled with noise the measure must not read.
std::vector<uint8_t> greyPicture(int width, int height, int stride, const std::function<int(int, int)> &grey)
{
    std::vector<uint8_t> pixels(size_t(stride) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 97 + 13);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &pixels[size_t(y) * size_t(stride) + size_t(x) * 4];
            p[0] = p[1] = p[2] = uint8_t(grey(x, y));
            p[3] = 0xff;
        }
    }
    return pixels;
}

double sharpnessOf(int width, int height, const std::function<int(int, int)> &grey, int padding = 0)
{
    const int stride = width * 4 + padding;
    const std::vector<uint8_t> pixels = greyPicture(width, height, stride, grey);
    return fieldSharpness(pixels.data(), width, height, stride);
}

/// A vertical edge from 40 to 200 at x = 16, as a linear ramp `ramp` pixels wide (0: a step).
std::function<int(int, int)> edge(int ramp)
{
    return [ramp](int x, int) {
        if (ramp == 0)
            return x < 16 ? 40 : 200;
        const int t = std::clamp(x - 16 + ramp / 2, 0, ramp);
        return 40 + 160 * t / ramp;
    };
}

TEST(FieldSharpness, IsZeroWithoutDetailWithinTheEvenLines)
{
    struct Case
    {
        const char *what;
        int width, height;
        std::function<int(int, int)> grey;
    };
    const Case cases[] = {
        { "a flat picture", 32, 24, [](int, int) { return 128; } },
        { "lines that differ only between the fields (combing)", 32, 24, [](int, int y) { return y % 2 ? 220 : 30; } },
        { "too narrow for a neighbour on both sides", 2, 24, [](int x, int y) { return (x + y) % 2 ? 220 : 30; } },
        { "too short: two lines of the field", 32, 4, [](int x, int y) { return (x + y) % 2 ? 220 : 30; } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sharpnessOf(c.width, c.height, c.grey), 0.0);
        EXPECT_EQ(sharpnessOf(c.width, c.height, c.grey, 12), 0.0);
    }
    EXPECT_EQ(fieldSharpness(nullptr, 32, 24, 128), 0.0);
}

TEST(FieldSharpness, RanksAStepAboveTheSameEdgeBlurredAndIgnoresRowPadding)
{
    const double step = sharpnessOf(32, 24, edge(0));
    const double ramp3 = sharpnessOf(32, 24, edge(3));
    const double ramp7 = sharpnessOf(32, 24, edge(7));
    EXPECT_GT(step, ramp3);
    EXPECT_GT(ramp3, ramp7);
    EXPECT_GT(ramp7, 0.0);
    // Small, yet measured: three lines of the field, two pixels inside the border.
    EXPECT_GT(sharpnessOf(4, 5, [](int x, int y) { return x == 1 && y == 2 ? 200 : 40; }), 0.0);
    EXPECT_EQ(sharpnessOf(32, 24, edge(3), 20), ramp3);
}

/// What the generator did to frames 20 to 34 of the sharp disc: 0 clean, -1 combed, else the
/// blur radius.
const std::map<int, int> degradation = {
    { 20, 3 },
    { 21, 1 },
    { 22, 2 },
    { 23, 3 },
    { 24, -1 },
    { 25, 2 },
    { 26, -1 },
    { 27, 0 },
    { 28, -1 },
    { 29, 3 },
    { 30, -1 },
    { 31, 2 },
    { 32, 3 },
    { 33, 1 },
    { 34, 2 },
};
constexpr int cleanFrame = 27;
constexpr int combed = -1;

/// The variance of the 4-neighbour Laplacian of the luma over every line: the measure that
/// takes combing for detail.
double wholeFrameSharpness(const VideoFrame &frame)
{
    std::vector<int> luma(size_t(frame.width) * size_t(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t *p = &frame.pixels[size_t(y) * size_t(frame.stride) + size_t(x) * 4];
            luma[size_t(y) * size_t(frame.width) + size_t(x)] = (29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8;
        }
    }
    auto at = [&](int x, int y) { return luma[size_t(y) * size_t(frame.width) + size_t(x)]; };
    double sum = 0.0, sumSquares = 0.0;
    for (int y = 1; y < frame.height - 1; ++y) {
        for (int x = 1; x < frame.width - 1; ++x) {
            const double laplacian = at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y) - 4 * at(x, y);
            sum += laplacian;
            sumSquares += laplacian * laplacian;
        }
    }
    const double count = double(frame.width - 2) * double(frame.height - 2);
    return sumSquares / count - (sum / count) * (sum / count);
}

struct Scores
{
    double field = 0.0;
    double whole = 0.0;
};

class SharpDiscTest : public ::testing::Test
{
protected:
    /// Both measures of frames 20 to 34, each decoded by an exact seek and checked by its code.
    static void SetUpTestSuite()
    {
        scores.clear();
        MediaEngine engine;
        engine.SetDVDInputPath(enginetesting::disc("sharp"));
        engine.SetRenderAudio(false);
        engine.Connect();
        engine.SetPaced(false);
        ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
        for (const auto &entry : degradation) {
            const int frame = entry.first;
            ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, frame / 25, frame % 25));
            engine.Pause();
            ASSERT_TRUE(engine.WaitForSeek(10s)) << "frame " << frame;
            const auto picture = engine.CurrentFrame();
            ASSERT_TRUE(picture);
            const auto code = enginetesting::codeOf(*picture);
            ASSERT_TRUE(code && code->frame == frame && code->title == 1) << "frame " << frame;
            scores[frame] = { fieldSharpness(picture->pixels.data(), picture->width, picture->height, picture->stride),
                wholeFrameSharpness(*picture) };
        }
    }

    void SetUp() override { ASSERT_EQ(scores.size(), degradation.size()) << "the sharp disc could not be read"; }

    /// Every frame's scores, for a failure message.
    static std::string table()
    {
        std::ostringstream out;
        for (const auto &[frame, s] : scores)
            out << "\n  frame " << frame << " (" << degradation.at(frame) << "): field " << s.field << ", whole "
                << s.whole;
        return out.str();
    }

    static inline std::map<int, Scores> scores;
};

TEST_F(SharpDiscTest, TheFieldMeasureRanksTheCleanFrameAboveEveryNeighbour)
{
    for (const auto &[frame, s] : scores) {
        if (frame != cleanFrame) {
            EXPECT_GT(scores[cleanFrame].field, s.field) << "frame " << frame << table();
        }
    }
}

TEST_F(SharpDiscTest, AWholeFrameMeasureTakesEveryCombedFrameForSharperThanTheCleanOne)
{
    // The fault the field measure avoids: the disc really shows it.
    for (const auto &[frame, kind] : degradation) {
        if (kind == combed) {
            EXPECT_GT(scores[frame].whole, scores[cleanFrame].whole) << "frame " << frame << table();
        }
    }
}

TEST_F(SharpDiscTest, BlurredFramesRankInTheOrderOfTheirBlur)
{
    for (const auto &[a, radiusA] : degradation) {
        for (const auto &[b, radiusB] : degradation) {
            if (radiusA > 0 && radiusB > radiusA) {
                EXPECT_GT(scores[a].field, scores[b].field) << "frames " << a << " and " << b << table();
            }
        }
    }
}

} // namespace
