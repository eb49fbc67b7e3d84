// Scrambled discs: the packs' marks read right, the engine shows nothing of such a disc and
// says why, and stillmark-snap refuses it with its own exit status.
#include "encryption.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "mediaengine.h"
#include "snaprun.h"

using namespace stillmark::media;

namespace
{
/// A 2048-byte pack whose first packet is of `stream` with `flags` as its PES flags byte.
std::array<uint8_t, 2048> pack(uint8_t stream, uint8_t flags, int stuffing = 0)
{
    // Bytes not set below stay zero, which also supplies the two zeros that open each start code.
    std::array<uint8_t, 2048> p {};
    p[2] = 1;
    p[3] = 0xba;
    p[4] = 0x44;
    // The low three bits hold the count of stuffing bytes, so stuffing must be 0 to 7. The first
    // packet follows them: with 3 it starts at byte 17, its stream number is at 20 and its flags
    // are at 23.
    p[13] = uint8_t(0xf8 | stuffing);
    const size_t first = 14 + size_t(stuffing);
    p[first + 2] = 1;
    p[first + 3] = stream;
    // The top two bits must be 10 for the optional header, and the next two are the scrambling
    // mark. 0x81 has mark 00 and is clear, 0x91 has 01, 0xa1 has 10 and 0xb0 has 11; 0x30 carries
    // a mark but lacks the leading 10.
    p[first + 6] = flags;
    return p;
}

TEST(Scrambling, ThePacksMarksReadRight)
{
    const struct
    {
        const char *what;
        std::array<uint8_t, 2048> data;
        // Given apart from the array, so a pack can be announced shorter than it is: in "cut
        // short" the flags sit at byte 20, beyond the 19 bytes announced.
        size_t size;
        bool scrambled;
    } cases[] = {
        { "clear video", pack(0xe0, 0x81), 2048, false },
        { "scrambled video", pack(0xe0, 0x91), 2048, true },
        { "scrambled private stream 1 (AC-3)", pack(0xbd, 0xa1), 2048, true },
        { "scrambled MPEG audio after stuffing", pack(0xc0, 0xb0, 3), 2048, true },
        { "navigation pack", pack(0xbb, 0xb0), 2048, false },
        { "private stream 2", pack(0xbf, 0xb0), 2048, false },
        { "padding", pack(0xbe, 0xb0), 2048, false },
        { "no optional header marker", pack(0xe0, 0x30), 2048, false },
        { "cut short", pack(0xe0, 0x91), 19, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(packIsScrambled(c.data.data(), c.size), c.scrambled) << c.what;
    EXPECT_FALSE(packIsScrambled(nullptr, 2048));
    auto notAPack = pack(0xe0, 0x91);
    // Turns the pack start code's last byte from 0xba into 0xbb; the packet behind it still
    // carries a scrambling mark, which must no longer count.
    notAPack[3] = 0xbb;
    EXPECT_FALSE(packIsScrambled(notAPack.data(), notAPack.size()));
}

TEST(Scrambling, ADamagedHeaderHereAndThereIsNotAProtectedDisc)
{
    if (decryptionLibraryPresent())
        GTEST_SKIP() << "a decryption library is installed";
    // A copy of a plain disc with one media pack in forty marked scrambled, as flipped bits in
    // its headers leave it.
    const auto copy = std::filesystem::temp_directory_path() / "stillmark_marked_here_and_there";
    // A copy left by an earlier run would make the copying below fail, as existing files are not
    // overwritten by default.
    std::filesystem::remove_all(copy);
    std::filesystem::copy(snaprun::disc("pal"), copy, std::filesystem::copy_options::recursive);
    const auto vob = copy / "VIDEO_TS" / "VTS_01_1.VOB";
    std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<uint8_t> block(2048);
    int media = 0, marked = 0;
    // The comma discards the seek's result and tests the read, so the loop ends at the first
    // incomplete block. Seeking on each round is also needed because a file stream must be
    // repositioned between writing and reading.
    for (std::streamoff at = 0; file.seekg(at), file.read(reinterpret_cast<char *>(block.data()), 2048); at += 2048) {
        // Packs without media are not counted, as the increment runs only after the first test
        // passes. Media packs 40, 80, 120 and so on are marked.
        if (!packCarriesMedia(block.data(), block.size()) || ++media % 40 != 0)
            continue;
        // The same place where pack() puts its flags: 14 header bytes, the stuffing, then 6 into
        // the packet.
        const size_t flags = 14 + (block[13] & 0x07) + 6;
        block[flags] |= 0x10;
        ASSERT_TRUE(packIsScrambled(block.data(), block.size()));
        file.seekp(at);
        file.write(reinterpret_cast<const char *>(block.data()), 2048);
        ++marked;
    }
    // Writes out what is still buffered, so that stillmark-snap reads the marked packs.
    file.close();
    // Guards against a test that proves nothing: eleven marks need at least 440 media packs in the
    // file.
    ASSERT_GT(marked, 10);

    const std::filesystem::path out = std::filesystem::temp_directory_path() / "stillmark_marked_here_and_there.png";
    std::filesystem::remove(out);
    for (const char *time : { "0:01", "0:04.20", "0:09" }) {
        const auto result = snaprun::runSnap(copy.string() + " --title 1 --time " + time + " -o " + out.string());
        EXPECT_EQ(result.exitCode, 0) << time << ": " << result.output;
        EXPECT_TRUE(std::filesystem::exists(out)) << time;
        // Removed after each time, so that the next existence check cannot be met by an older
        // picture.
        std::filesystem::remove(out);
    }
    std::filesystem::remove_all(copy);
}

class ScrambledDiscTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (decryptionLibraryPresent())
            GTEST_SKIP() << "a decryption library is installed: it would descramble the marked packs";
        // A missing disc fails the test here instead of skipping it.
        ASSERT_TRUE(std::filesystem::exists(snaprun::disc("scrambled")));
    }
};

TEST_F(ScrambledDiscTest, TheEngineShowsNothingAndSaysWhy)
{
    MediaEngine engine;
    engine.SetDVDInputPath(snaprun::disc("scrambled"));
    engine.SetRenderAudio(false);
    engine.Connect();
    ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened) << "the disc's navigation is readable";
    engine.Run();
    ASSERT_TRUE(engine.WaitForEvent(std::chrono::seconds(10)));
    int event = 0;
    bool scrambled = false;
    // Empties the queue, because other events may stand before or after the one looked for.
    while (engine.GetEventCode(event))
        scrambled = scrambled || event == EventScrambled;
    EXPECT_TRUE(scrambled);
    EXPECT_TRUE(engine.DiscScrambled());
    EXPECT_EQ(engine.CurrentFrame(), nullptr) << "no picture of scrambled data";
    // Nothing may even be decoded, which is stricter than nothing being shown.
    EXPECT_EQ(engine.GetStatistics().framesDecoded, 0u);
    // A seek does not wait for a picture that cannot come.
    EXPECT_TRUE(engine.DVDPlayAt(1, 0, 0, 2, 0));
    EXPECT_FALSE(engine.WaitForSeek(std::chrono::seconds(10)));
    engine.Disconnect();
}

TEST_F(ScrambledDiscTest, StillmarkSnapRefusesItWithStatusThreeAndWritesNothing)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "stillmark_scrambled_test.png";
    std::filesystem::remove(out);
    const auto result = snaprun::runSnap(snaprun::disc("scrambled") + " --title 1 --time 0:02 -o " + out.string());
    // Status 3 keeps encryption apart from damage, for which stillmark-snap exits with 4.
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("encrypted"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(DecryptionPackage), std::string::npos) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << "one line: " << result.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}
}
