// stillmark-snap with more than one frame: batches of times, --every, --chapters, output name
// patterns, contact sheets and the disc's display aspect.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "snaprun.h"

namespace
{

namespace fs = std::filesystem;
using snaprun::disc;
using snaprun::Result;
using snaprun::runSnap;

class SnapBatchTest : public ::testing::Test
{
protected:
    fs::path dir = fs::temp_directory_path() / ("stillmark-snapbatch-" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::set<std::string> written() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    void clear()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
};

TEST_F(SnapBatchTest, EveryFrameOfABatchIsTheExactFrameOfItsTime)
{
    struct Case
    {
        std::string arguments;
        std::string pattern;
        /// File name -> frame code it must carry.
        std::map<std::string, int> frames;
        int title;
    };
    // pal: title 1 250 frames, chapters at 0, 4, 8 s; title 2 200 frames, chapters every 2 s.
    // ntsc title 1: 180 frames at a nominal 30, chapters at 0, 2, 4 s. wide: 150 frames,
    // chapters at 0, 2, 4 s. The GOPs are 10 frames long, so most targets lie inside one.
    const Case cases[] = {
        { disc("pal") + " --title 1 --time 0:00:09.96,0:00:00.52 --time 0:00:04", "f%n.ppm",
            { { "f1.ppm", 13 }, { "f2.ppm", 100 }, { "f3.ppm", 249 } }, 1 },
        { disc("pal") + " --title 2 --every 2.5", "e%02n_%p.ppm",
            { { "e01_0-00-00.000.ppm", 0 }, { "e02_0-00-02.500.ppm", 62 }, { "e03_0-00-05.000.ppm", 125 },
                { "e04_0-00-07.500.ppm", 187 } },
            2 },
        { disc("pal") + " --title 1 --every 0.12", "%03n.ppm", {}, 1 },
        { disc("ntsc") + " --title 1 --every 1.5", "n%n.ppm",
            { { "n1.ppm", 0 }, { "n2.ppm", 45 }, { "n3.ppm", 90 }, { "n4.ppm", 135 } }, 1 },
        { disc("pal.iso") + " --title 1 --chapters", "t%t_c%c.ppm",
            { { "t1_c1.ppm", 0 }, { "t1_c2.ppm", 100 }, { "t1_c3.ppm", 200 } }, 1 },
        { disc("wide") + " --title 1 --chapters", "c%c.ppm", { { "c1.ppm", 0 }, { "c2.ppm", 50 }, { "c3.ppm", 100 } },
            1 },
        // Deinterlacing holds a picture back until the next one: the title's last still comes.
        { disc("pal") + " --title 1 --deinterlace --time 0:00:09.96,0:00:00.52", "d%n.ppm",
            { { "d1.ppm", 13 }, { "d2.ppm", 249 } }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        clear();
        std::map<std::string, int> expected = c.frames;
        if (expected.empty()) {
            // Close times, three frames apart: each seek lands on a frame the last one passed by.
            for (int k = 0; k * 3 < 250; ++k) {
                char name[16];
                std::snprintf(name, sizeof name, "%03d.ppm", k + 1);
                expected[name] = k * 3;
            }
        }
        const Result result = runSnap(c.arguments + " -o " + (dir / c.pattern).string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::set<std::string> names;
        for (const auto &[name, frame] : expected)
            names.insert(name);
        EXPECT_EQ(written(), names);
        for (const auto &[name, frame] : expected) {
            SCOPED_TRACE(name);
            const auto code = snaprun::frameCodeOf(dir / name);
            ASSERT_TRUE(code);
            EXPECT_EQ(code->frame, frame);
            EXPECT_EQ(code->title, c.title);
        }
    }
}

TEST_F(SnapBatchTest, NamePatternsFillEveryFieldAndRefuseNamesThatCollide)
{
    struct Case
    {
        std::string pattern;
        /// Names for the chapters of pal title 2 (starting at 0, 2, 4 and 6 s); empty: refused.
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        { "%t-%c.ppm", { "2-1.ppm", "2-2.ppm", "2-3.ppm", "2-4.ppm" }, "" },
        { "f%n.ppm", { "f1.ppm", "f2.ppm", "f3.ppm", "f4.ppm" }, "" },
        { "f%03n.ppm", { "f001.ppm", "f002.ppm", "f003.ppm", "f004.ppm" }, "" },
        { "f%5n.ppm", { "f00001.ppm", "f00002.ppm", "f00003.ppm", "f00004.ppm" }, "" },
        { "at %p.ppm", { "at 0-00-00.000.ppm", "at 0-00-02.000.ppm", "at 0-00-04.000.ppm", "at 0-00-06.000.ppm" }, "" },
        { "100%%_%n.ppm", { "100%_1.ppm", "100%_2.ppm", "100%_3.ppm", "100%_4.ppm" }, "" },
        { "same.ppm", {}, "same.ppm' names frames 1 and 2 both '" },
        { "title%t.ppm", {}, "/title2.ppm'; add %n or %p" },
        { "f%x%n.ppm", {}, "unknown field" },
        { "f%03c.ppm", {}, "pads only the counter" },
        { "f%n.xyz", {}, "unknown image type '.xyz'" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        clear();
        const Result result = runSnap(disc("pal") + " --title 2 --chapters -o '" + (dir / c.pattern).string() + "'");
        if (c.names.empty()) {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
            EXPECT_TRUE(written().empty());
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(written(), std::set<std::string>(c.names.begin(), c.names.end()));
    }
    // Names collide by value too: both times lie in chapter 1.
    clear();
    const Result result = runSnap(disc("pal") + " --title 2 --time 0:00:00,0:00:01 -o " + (dir / "c%c.ppm").string());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("/c1.ppm'; add %n or %p"), std::string::npos) << result.output;
    EXPECT_TRUE(written().empty());
}

TEST_F(SnapBatchTest, SheetsLayEvenlySpacedThumbnailsOutInAGrid)
{
    struct Case
    {
        std::string arguments;
        std::string type;
        int columns, rows, thumbWidth, thumbHeight;
        std::vector<int> frames;
    };
    // Enough cells for one engine per core, each reading a share, so they come out of order.
    const std::vector<int> sixBySix { 0, 6, 13, 20, 27, 34, 41, 48, 55, 62, 69, 76, 83, 90, 97, 104, 111, 118, 125, 131,
        138, 145, 152, 159, 166, 173, 180, 187, 194, 201, 208, 215, 222, 229, 236, 243 };
    // Cells of thumbWidth x (thumbHeight + a 22 px time band), 8 px apart and from the edges.
    // Every type is written a band at a time; JPEG keeps the codes' blocks clear enough.
    const Case cases[] = {
        { disc("pal") + " --title 1 --sheet 3x2", "ppm", 3, 2, 240, 192, { 0, 41, 83, 125, 166, 208 } },
        { disc("wide") + " --title 1 --sheet 2x2 --width 320 --aspect disc", "ppm", 2, 2, 320, 180,
            { 0, 37, 75, 112 } },
        { disc("pal") + " --title 1 --sheet 6x6", "ppm", 6, 6, 240, 192, sixBySix },
        { disc("pal") + " --title 1 --sheet 6x6", "bmp", 6, 6, 240, 192, sixBySix },
        { disc("pal") + " --title 1 --sheet 6x6", "png", 6, 6, 240, 192, sixBySix },
        { disc("pal") + " --title 1 --sheet 6x6", "jpg", 6, 6, 240, 192, sixBySix },
        // Beyond the bound of a sheet composed whole (24 million pixels): 5832 x 4920.
        { disc("pal") + " --title 1 --sheet 8x8 --width 720", "ppm", 8, 8, 720, 576,
            { 0, 3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 42, 46, 50, 54, 58, 62, 66, 70, 74, 78, 82, 85, 89, 93, 97, 101,
                105, 109, 113, 117, 121, 125, 128, 132, 136, 140, 144, 148, 152, 156, 160, 164, 167, 171, 175, 179, 183,
                187, 191, 195, 199, 203, 207, 210, 214, 218, 222, 226, 230, 234, 238, 242, 246 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.type);
        if (c.type != "ppm" && !snaprun::haveConvert())
            GTEST_SKIP() << "ImageMagick's convert reads the sheets";
        const fs::path sheet = dir / ("sheet." + c.type);
        const Result result = runSnap(c.arguments + " -o " + sheet.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(written(), std::set<std::string> { sheet.filename().string() });
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(snaprun::readPicture(sheet, width, height, rgb));
        fs::remove(sheet);
        EXPECT_EQ(width, c.columns * c.thumbWidth + (c.columns + 1) * 8);
        EXPECT_EQ(height, c.rows * (c.thumbHeight + 22) + (c.rows + 1) * 8);
        for (int i = 0; i < c.columns * c.rows; ++i) {
            SCOPED_TRACE("cell " + std::to_string(i));
            const int left = 8 + i % c.columns * (c.thumbWidth + 8);
            const int top = 8 + i / c.columns * (c.thumbHeight + 22 + 8);
            const uint8_t *cell = rgb.data() + (size_t(top) * size_t(width) + size_t(left)) * 3;
            const auto code = decodeFrameCode(cell, c.thumbWidth, c.thumbHeight, width * 3, PixelLayout::Rgb24);
            ASSERT_TRUE(code);
            EXPECT_EQ(code->frame, c.frames[size_t(i)]);
            // The time band under the thumbnail carries ink: some pixel brighter than the background.
            bool ink = false;
            for (int y = top + c.thumbHeight; y < top + c.thumbHeight + 22 && !ink; ++y)
                for (int x = left; x < left + c.thumbWidth && !ink; ++x)
                    ink = rgb[(size_t(y) * size_t(width) + size_t(x)) * 3] > 200;
            EXPECT_TRUE(ink);
        }
    }
}

TEST_F(SnapBatchTest, ASheetWrittenABandAtATimeIsTheSheetComposedWhole)
{
    if (!snaprun::haveConvert())
        GTEST_SKIP() << "ImageMagick's convert reads the sheets";
    // Thumbnails narrower than their times, so each time reaches into its neighbours' bands and
    // past the sheet's edges; 40 cells, read by more than one engine. TGA is composed whole.
    const std::string arguments = disc("pal") + " --title 1 --sheet 8x5 --width 32 -o ";
    ASSERT_EQ(runSnap(arguments + (dir / "whole.tga").string()).exitCode, 0);
    int width = 0, height = 0;
    std::vector<uint8_t> whole;
    ASSERT_TRUE(snaprun::readPicture(dir / "whole.tga", width, height, whole));
    for (const std::string type : { "ppm", "bmp", "png" }) {
        SCOPED_TRACE(type);
        const fs::path sheet = dir / ("bands." + type);
        const Result result = runSnap(arguments + sheet.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        int bandsWidth = 0, bandsHeight = 0;
        std::vector<uint8_t> bands;
        ASSERT_TRUE(snaprun::readPicture(sheet, bandsWidth, bandsHeight, bands));
        EXPECT_EQ(bandsWidth, width);
        EXPECT_EQ(bandsHeight, height);
        EXPECT_TRUE(bands == whole) << "the pictures differ";
    }
}

TEST_F(SnapBatchTest, ASheetWhoseFileFailsHalfWayLeavesNothing)
{
    // A shell limits the size of the files the tool writes (in blocks of 512 bytes), the signal
    // that would kill it ignored: writing then fails as on a full disk.
    const auto limited = [](int blocks) {
        return "sh -c 'trap \"\" XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" \"$@\"'";
    };
    const struct
    {
        std::string output;
        std::string launcher;
        std::string says;
    } cases[] = {
        { "missing/sheet.png", "", "No such file or directory" },
        { "sheet.ppm", limited(400), "File too large" },
        { "sheet.bmp", limited(400), "File too large" },
        { "sheet.png", limited(400), "File too large" },
        { "sheet.jpg", limited(100), "File too large" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        const Result result = snaprun::finishSnap(
            snaprun::startSnap(disc("pal") + " --title 1 --sheet 6x6 -o " + (dir / c.output).string(), c.launcher));
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        EXPECT_TRUE(written().empty()) << "neither the sheet nor a temporary file is left";
    }
}

TEST_F(SnapBatchTest, ABatchStoppedHalfWayLeavesOnlyWholeFiles)
{
    // Interrupted, it finishes the files begun and cleans up; killed, the files already named
    // are whole all the same (a file takes its name only once written).
    for (const int signal : { SIGTERM, SIGKILL }) {
        SCOPED_TRACE(signal);
        clear();
        const pid_t pid = snaprun::spawnSnap(
            { disc("pal"), "--title", "1", "--every", "0.04", "-o", (dir / "f%03n.ppm").string() });
        ASSERT_NE(pid, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto named = [&] {
            const auto names = written();
            return std::count_if(names.begin(), names.end(), [](const std::string &n) { return n[0] != '.'; });
        };
        while (named() < 20 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (signal == SIGTERM) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 130);
        }
        int whole = 0;
        for (const std::string &name : written()) {
            SCOPED_TRACE(name);
            if (name.rfind(".stillmark-", 0) == 0) {
                EXPECT_EQ(signal, SIGKILL) << "an interrupted batch removes its temporary files";
                continue;
            }
            const auto code = snaprun::frameCodeOf(dir / name);
            ASSERT_TRUE(code) << "a named file is whole";
            EXPECT_EQ(code->frame, std::stoi(name.substr(1, 3)) - 1);
            ++whole;
        }
        EXPECT_GE(whole, 20);
        EXPECT_LT(whole, 250) << "stopped before the end";
    }
}

TEST_F(SnapBatchTest, ASheetStoppedHalfWayWritesNothing)
{
    const pid_t pid = snaprun::spawnSnap(
        { disc("pal"), "--title", "1", "--sheet", "20x20", "--width", "32", "-o", (dir / "sheet.png").string() });
    ASSERT_NE(pid, 0);
    // 400 exact seeks take seconds (at least a few milliseconds each): the stop comes while
    // they are read, and a sheet that ignored it would finish and exit 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(written().empty()) << "neither the sheet nor a temporary file is left";
}

TEST_F(SnapBatchTest, ASheetTooLargeForMemoryOrItsTypeIsRefusedBeforeAnyFrameIsRead)
{
    const struct
    {
        const char *arguments;
        const char *file;
        const char *says;
    } cases[] = {
        // Types written only whole are composed in memory, so their size is bounded.
        { "--sheet 20x20 --width 720", "sheet.tga", "14568 x 12128 pixels is too large" },
        { "--sheet 50x1 --width 720", "sheet.pdf", "cannot be written as PDF" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const fs::path out = dir / c.file;
        const Result result = runSnap(disc("pal") + " --title 1 " + c.arguments + " -o " + out.string());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(SnapBatchTest, DiscAspectResizesToTheTitlesDisplayShapeAndInfoNamesIt)
{
    struct Case
    {
        std::string disc;
        std::string aspect;
        int height;
        std::string info;
    };
    const Case cases[] = {
        { "wide", "disc", 405, "\"aspect\": \"16:9\"" },
        { "pal", "disc", 540, "\"aspect\": \"4:3\"" },
        { "ntsc", "disc", 540, "\"aspect\": \"4:3\"" },
        { "wide", "none", 576, "\"aspect\": \"16:9\"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disc + " " + c.aspect);
        const fs::path output = dir / "frame.ppm";
        const Result result
            = runSnap(disc(c.disc) + " --title 1 --time 0:00:01.2 --aspect " + c.aspect + " -o " + output.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(snaprun::readPpm(output, width, height, rgb));
        EXPECT_EQ(width, 720);
        EXPECT_EQ(height, c.height);
        const auto code = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.disc == "ntsc" ? 36 : 30);

        const Result info = runSnap("--info " + disc(c.disc));
        ASSERT_EQ(info.exitCode, 0) << info.output;
        EXPECT_NE(info.output.find(c.info), std::string::npos) << info.output;
    }
}

} // namespace
