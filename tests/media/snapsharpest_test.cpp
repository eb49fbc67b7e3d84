// stillmark-snap --sharpest on the sharp test disc: frame 27 is its one clean frame; its
// neighbours are combed (24, 26, 28, 30) or blurred by 1 to 3 px (every other frame, radius
// 1 + frame % 3), see tools/discgen/framegen.cpp.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "snaprun.h"

namespace
{

namespace fs = std::filesystem;
using snaprun::Result;
using snaprun::runSnap;

const std::string sharpDisc = snaprun::disc("sharp") + " --title 1";

class SnapSharpestTest : public ::testing::Test
{
protected:
    fs::path dir = fs::temp_directory_path() / ("stillmark-snapsharpest-" + std::to_string(::getpid()));
    void SetUp() override { clear(); }
    void TearDown() override { fs::remove_all(dir); }

    void clear()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    std::set<std::string> written() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(SnapSharpestTest, WritesTheSharpestFrameNearEachAskedTimeUnderItsOwnName)
{
    struct Case
    {
        std::string what;
        std::string arguments;
        std::string output;
        /// File name -> frame code it must carry; exactly these files are written.
        std::map<std::string, int> frames;
    };
    const Case cases[] = {
        { "without the option, the frame asked for", "--time 0:00:01.04", "f.ppm", { { "f.ppm", 26 } } },
        { "from a combed neighbour before", "--time 0:00:01.04 --sharpest 3", "f.ppm", { { "f.ppm", 27 } } },
        { "from a combed neighbour after", "--time 0:00:01.12 --sharpest 1", "f.ppm", { { "f.ppm", 27 } } },
        { "the last frame of the window", "--time 0:00:00.96 --sharpest 3", "f.ppm", { { "f.ppm", 27 } } },
        { "the first frame of the window", "--time 0:00:01.20 --sharpest 3", "f.ppm", { { "f.ppm", 27 } } },
        // Frames 0, 1, 2 are blurred by 1, 2, 3 px: the first is the one asked for.
        { "at the title's start", "--time 0 --sharpest 2", "f.ppm", { { "f.ppm", 0 } } },
        // The window stops at frame 49: 46 to 49 are blurred by 2, 3, 1 and 2 px.
        { "at the title's end", "--time 0:00:01.96 --sharpest 3", "f.ppm", { { "f.ppm", 48 } } },
        { "a batch named by the time of the frame written", "--time 0:00:01.04,0:00:01.12 --sharpest 3", "b%n_%p.ppm",
            { { "b1_0-00-01.080.ppm", 27 }, { "b2_0-00-01.080.ppm", 27 } } },
        // Both picks are one frame, so their one name holds that frame.
        { "a batch whose names follow only the time", "--time 0:00:01.04,0:00:01.12 --sharpest 3", "t_%p.ppm",
            { { "t_0-00-01.080.ppm", 27 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const Result result = runSnap(sharpDisc + " " + c.arguments + " -o '" + (dir / c.output).string() + "'");
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::set<std::string> names;
        for (const auto &[name, frame] : c.frames)
            names.insert(name);
        EXPECT_EQ(written(), names);
        for (const auto &[name, frame] : c.frames) {
            SCOPED_TRACE(name);
            const auto code = snaprun::frameCodeOf(dir / name);
            ASSERT_TRUE(code);
            EXPECT_EQ(code->frame, frame);
            EXPECT_EQ(code->title, 1);
        }
    }
}

/// A cell of a sheet written with the tool's layout (8 px margins, a 22 px time band).
struct SheetCellView
{
    int left = 0;
    int top = 0;
};

SheetCellView cellOf(int index, int columns, int thumbWidth, int thumbHeight)
{
    return { 8 + index % columns * (thumbWidth + 8), 8 + index / columns * (thumbHeight + 22 + 8) };
}

TEST_F(SnapSharpestTest, ASheetCellShowsTheSharpestFrameAndItsTime)
{
    constexpr int thumbWidth = 240;
    constexpr int thumbHeight = 192;
    // Two cells asked at frames 0 and 25; the second one's window (23 to 27) holds the clean frame.
    const fs::path sharpest = dir / "sharpest.ppm";
    const Result result = runSnap(sharpDisc + " --sheet 2x1 --sharpest 2 -o " + sharpest.string());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // Every frame of the title, one per cell: cell 27 shows frame 27 and its time.
    const fs::path every = dir / "every.ppm";
    const Result reference = runSnap(sharpDisc + " --sheet 10x5 -o " + every.string());
    ASSERT_EQ(reference.exitCode, 0) << reference.output;

    int width = 0, height = 0, refWidth = 0, refHeight = 0;
    std::vector<uint8_t> rgb, refRgb;
    ASSERT_TRUE(snaprun::readPpm(sharpest, width, height, rgb));
    ASSERT_TRUE(snaprun::readPpm(every, refWidth, refHeight, refRgb));
    const SheetCellView cell = cellOf(1, 2, thumbWidth, thumbHeight);
    const SheetCellView refCell = cellOf(27, 10, thumbWidth, thumbHeight);
    const auto code = decodeFrameCode(&rgb[(size_t(cell.top) * size_t(width) + size_t(cell.left)) * 3], thumbWidth,
        thumbHeight, width * 3, PixelLayout::Rgb24);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->frame, 27);
    // The time band under the thumbnail reads the same as under frame 27 of the reference.
    int differing = 0;
    for (int y = thumbHeight; y < thumbHeight + 22; ++y) {
        for (int x = 0; x < thumbWidth * 3; ++x) {
            differing += rgb[(size_t(cell.top + y) * size_t(width) + size_t(cell.left)) * 3 + size_t(x)]
                != refRgb[(size_t(refCell.top + y) * size_t(refWidth) + size_t(refCell.left)) * 3 + size_t(x)];
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SnapSharpestTest, RefusesAMissingOrOutOfRangeCountBeforeWritingAnything)
{
    struct Case
    {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        { "-o " + (dir / "f.ppm").string() + " --sharpest", "--sharpest takes a number of frames from 1 to 50" },
        { "--sharpest 0 -o " + (dir / "f.ppm").string(), "(not '0')" },
        { "--sharpest -2 -o " + (dir / "f.ppm").string(), "(not '-2')" },
        { "--sharpest three -o " + (dir / "f.ppm").string(), "(not 'three')" },
        { "--sharpest 51 -o " + (dir / "f.ppm").string(), "(not '51')" },
        { "--sharpest 2.5 -o " + (dir / "f.ppm").string(), "(not '2.5')" },
        { "--sharpest -o " + (dir / "f.ppm").string(), "(not '-o')" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = runSnap(sharpDisc + " --time 0:00:01 " + c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_TRUE(written().empty());
    }
}

} // namespace
