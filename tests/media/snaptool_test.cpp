/*
 * Runs the snapshot tool as a separate process on the generated discs and judges it by what it
 * leaves behind: exit status, printed text and picture files. A written picture is identified by
 * the frame code painted into it, so a wrong frame or title shows up whatever the tool reports.
 * The fixture gives a test one output path, which loops reuse from case to case, so a case that
 * expects no file relies on earlier ones having left none. The damage test works on a changed copy
 * of the pal disc, made afresh for each case.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "snaprun.h"

namespace
{

namespace fs = std::filesystem;
using snaprun::disc;
using snaprun::readPpm;
using snaprun::Result;
using snaprun::runSnap;

/// Copies the pal disc to `dest` and lets `change` alter the payload of every video PES packet
/// of its first title set: (offset of the payload in the VOB, payload, size).
void copyPalChangingVideo(const fs::path &dest, const std::function<void(uint64_t, uint8_t *, size_t)> &change)
{
    // The old copy must go first: a recursive copy without an overwrite option fails on files that
    // already exist, and damage from an earlier case would otherwise carry over.
    fs::remove_all(dest);
    fs::copy(disc("pal"), dest, fs::copy_options::recursive);
    const fs::path vob = dest / "VIDEO_TS" / "VTS_01_1.VOB";
    std::vector<uint8_t> data(fs::file_size(vob));
    std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
    file.read(reinterpret_cast<char *>(data.data()), std::streamsize(data.size()));
    // The VOB is a row of 2048-byte packs, so stepping by that size lands on each pack header
    // without searching for start codes.
    for (size_t pack = 0; pack + 2048 <= data.size(); pack += 2048) {
        const uint8_t *p = &data[pack];
        // An MPEG-2 pack header is 14 bytes plus 0 to 7 stuffing bytes, counted in the low three
        // bits of byte 13; with 0xf8 there, the first packet starts at 14.
        const size_t pes = 14 + (p[13] & 7);
        // Only packs whose first packet carries video stream 0xe0 are changed; packs that begin
        // with sound, subtitle or navigation packets stay intact.
        if (p[3] != 0xba || pes + 9 > 2048 || p[pes] != 0 || p[pes + 1] != 0 || p[pes + 2] != 1 || p[pes + 3] != 0xe0)
            continue;
        // Byte 8 of the packet holds the length of its optional header fields. With the packet at
        // 14 and a length of 10, the payload starts at 14 + 9 + 10 = 33.
        const size_t payload = pes + 9 + p[pes + 8];
        // The 16-bit packet length counts from after its own field, hence the 6: a packet at 14
        // with length 2028 ends at 2048. The cap keeps a larger length from reaching into the next
        // pack.
        const size_t end = std::min<size_t>(2048, pes + 6 + ((size_t(p[pes + 4]) << 8) | p[pes + 5]));
        // Both values are unsigned, so without this test a header reaching past the packet's end
        // would turn the size into a huge number.
        if (payload < end)
            change(pack + payload, &data[pack + payload], end - payload);
    }
    // A file stream needs a seek between reading and writing. The data goes back at the same
    // length, so the positions the disc's navigation refers to still hold.
    file.seekp(0);
    file.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

class SnapToolTest : public ::testing::Test
{
protected:
    // The process id keeps test programs running side by side from sharing a file; TearDown
    // removes it even when an assertion ended the test early.
    fs::path output = fs::temp_directory_path() / ("stillmark-snap-test-" + std::to_string(::getpid()) + ".ppm");
    void TearDown() override { fs::remove(output); }
};

TEST_F(SnapToolTest, WritesTheExactFrameAtTheGivenTime)
{
    struct Case
    {
        std::string disc;
        int title;
        std::string time;
        int frame;
    };
    // The frame is the time multiplied by the rate, counted from 0: 6.520 s at 25 frames a second
    // is 163 and 7 s is 175. For NTSC, 5.5 s at 29.97 is 164.8, so frame 165.
    const Case cases[] = {
        { "pal", 1, "0:00:06.520", 163 },
        { "pal.iso", 2, "0:00:07", 175 },
        { "ntsc", 1, "0:00:05.5", 165 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disc + " " + c.time);
        const Result result = runSnap(
            disc(c.disc) + " --title " + std::to_string(c.title) + " --time " + c.time + " -o " + output.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readPpm(output, width, height, rgb));
        EXPECT_EQ(width, 720);
        const auto code = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.frame);
        EXPECT_EQ(code->title, c.title);
    }
}

TEST_F(SnapToolTest, InfoPrintsTitlesChaptersAndLengthsAsJson)
{
    const Result result = runSnap("--info " + disc("pal"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // These texts fix the spacing and the number of decimals too. The lengths agree with each
    // other: 200 frames at 25 a second last 8.000 s, which is also where a chapter of 2.000 s
    // starting at 6.000 ends.
    EXPECT_NE(result.output.find("\"title\": 2, \"fps\": 25"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"frames\": 200, \"length\": 8.000"), std::string::npos);
    EXPECT_NE(result.output.find("{\"chapter\": 4, \"start\": 6.000, \"length\": 2.000}"), std::string::npos);
}

TEST_F(SnapToolTest, BadRequestsFailWithAMessageAndWriteNothing)
{
    struct Case
    {
        std::string arguments;
        std::string message;
    };
    // A title's length is itself out of range: 0:00:04 is already refused in a title 4 s long. In
    // a list of times one bad entry refuses the whole request, so the good 0:00:01 before it
    // writes nothing either.
    const Case cases[] = {
        { "/nonexistent/disc --title 1 --time 0:00:01", "no DVD-Video was found" },
        { STILLMARK_SOURCE_DIR " --title 1 --time 0:00:01", "no DVD-Video was found" },
        { disc("pal") + " --title 4 --time 0:00:01", "no title 4" },
        { disc("pal") + " --title 3 --time 0:00:04", "only 00: 00: 04: 00 long" },
        { disc("pal") + " --title 1 --time 1:75:00", "not a time" },
        { disc("pal") + " --title x --time 0:00:01", "not a title number" },
        { disc("pal") + " --title 3 --time 0:00:01,0:00:04.5", "only 00: 00: 04: 00 long" },
        { disc("pal") + " --title 1 --every 0", "not a number of seconds" },
        { disc("pal") + " --title 1 --every 1 --chapters", "give one of them" },
        { disc("pal") + " --title 1 --sheet 3y2", "not a grid" },
        { disc("pal") + " --title 1 --sheet 2x2 --width 8", "not a thumbnail width" },
        { disc("pal") + " --title 1 --time 0:00:01 --aspect wide", "not an aspect" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = runSnap(c.arguments + " -o " + output.string());
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(output));
    }
    const Result info = runSnap("--info /nonexistent/disc");
    EXPECT_NE(info.exitCode, 0);
    EXPECT_NE(info.output.find("no DVD-Video was found"), std::string::npos);
}

TEST_F(SnapToolTest, AnImageTypesLibrariesAreLoadedOnlyWhenThatTypeIsWritten)
{
    // The dynamic loader names every library it maps; a PPM needs none of the codec libraries.
    const struct
    {
        const char *type;
        std::vector<std::string> loaded;
        // A library named in neither list is left open for that type, as libpng is for jpg and
        // pdf.
        std::vector<std::string> notLoaded;
    } cases[] = {
        { "ppm", {}, { "libjpeg", "libpng", "libtiff", "libgif", "libopenjp2", "libcairo", "libexiv2" } },
        { "jpg", { "libjpeg", "libexiv2" }, { "libtiff", "libgif", "libopenjp2", "libcairo" } },
        { "pdf", { "libcairo" }, { "libjpeg", "libtiff", "libgif", "libopenjp2", "libexiv2" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const fs::path out
            = fs::temp_directory_path() / ("stillmark-lean-" + std::to_string(::getpid()) + "." + c.type);
        // LD_DEBUG makes the loader report on stderr, which startSnap joins to stdout, so its
        // report arrives in the result's output.
        const Result result = snaprun::finishSnap(
            snaprun::startSnap(disc("pal") + " --title 1 --time 0:01 -o " + out.string(), "env LD_DEBUG=files"));
        EXPECT_TRUE(fs::exists(out)) << result.output.substr(0, 2000);
        // The loader prints "file=" before a library's name, and the name here stops before ".so",
        // so the match does not depend on the library's version.
        for (const std::string &library : c.loaded)
            EXPECT_NE(result.output.find("file=" + library), std::string::npos) << library << " is loaded";
        for (const std::string &library : c.notLoaded)
            EXPECT_EQ(result.output.find("file=" + library), std::string::npos) << library << " is not loaded";
        fs::remove(out);
    }
}

TEST_F(SnapToolTest, DamagedPicturesGiveTheNearestPictureThatDecodesOrAClearFailure)
{
    const fs::path copy = fs::temp_directory_path() / ("stillmark-snap-damaged-" + std::to_string(::getpid()));
    struct Case
    {
        std::string name;
        /// Changes one video payload: (its offset in VTS_01_1.VOB, bytes, size); counts what it changed.
        std::function<int(uint64_t, uint8_t *, size_t)> damage;
        /// The frame written for 0:00:00.5 (frame 12 of title 1); -1: nothing may be written.
        int frame;
    };
    // Single bits flipped in the pictures of the second group (frames 10 to 19) of title 1:
    // three in the slices of pictures 10 and 16, which decode with visible damage, and one
    // in the start code of picture 12 itself, which then does not decode at all. Frames 11 and
    // 13 are equally near; 11 is what a player shows at 12's time when 12 is missing.
    const std::vector<std::pair<uint64_t, int>> flips = { { 86000, 2 }, { 93160, 3 }, { 120198, 0 }, { 127676, 5 } };
    const Case cases[] = {
        { "a few flipped bits",
            [&](uint64_t offset, uint8_t *bytes, size_t size) {
                int changed = 0;
                for (const auto &[at, bit] : flips) {
                    // The flips are given as offsets in the whole VOB and turned into offsets in
                    // this payload. Offset 86000 lies in the pack at 83968, at its byte 2032; with
                    // a payload starting at byte 33, that is index 1999.
                    if (at >= offset && at < offset + size) {
                        bytes[at - offset] ^= uint8_t(1u << bit);
                        ++changed;
                    }
                }
                return changed;
            },
            11 },
        { "no picture data at all",
            [](uint64_t, uint8_t *bytes, size_t size) {
                std::fill(bytes, bytes + size, uint8_t(0));
                return 1;
            },
            -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int changed = 0;
        copyPalChangingVideo(
            copy, [&](uint64_t offset, uint8_t *bytes, size_t size) { changed += c.damage(offset, bytes, size); });
        if (c.frame >= 0) {
            // If the generated disc's layout shifts, a flip could land outside the video and the
            // case would test an undamaged picture. The other case counts packets, which have no
            // fixed number to compare with.
            ASSERT_EQ(changed, int(flips.size())) << "the flipped bits no longer lie in video packets";
        }
        const auto started = std::chrono::steady_clock::now();
        const Result result = runSnap(copy.string() + " --title 1 --time 0:00:00.5 -o " + output.string());
        // Giving up on undecodable pictures must not take the tool's 30 s patience.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        if (c.frame < 0) {
            EXPECT_NE(result.exitCode, 0);
            EXPECT_NE(result.output.find("no picture of title 1 near 0:00:00.5 could be read and decoded cleanly"),
                std::string::npos)
                << result.output;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const auto code = snaprun::frameCodeOf(output);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.frame);
        EXPECT_EQ(code->title, 1);
        // The next case checks that no file exists, so this one's picture must not remain.
        fs::remove(output);
    }
    fs::remove_all(copy);
}

} // namespace
