// The structural check of navigation files on the generated discs' own files: sound files
// pass, and cut or garbled copies are refused without reading outside them.

#include "ifocheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "enginetesting.h"

using namespace stillmark::media;

namespace
{

// A file that cannot be opened gives nullopt, while an empty one gives an empty vector, so a
// missing file and a file cut to nothing stay two different cases for the checks.
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Stream buffer iterators hand over the raw bytes, where formatted reading would skip those
    // that look like blanks.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The returned loader holds its own copy of the disc name, so it outlives the argument. Set 0
// stands for the manager's files; other sets get two digits, so set 1 with backup false reads
// VTS_01_0.IFO.
IfoLoader folderLoader(const std::string &disc)
{
    return [disc](int set, bool backup) {
        char name[16];
        if (set == 0)
            std::snprintf(name, sizeof name, "VIDEO_TS.%s", backup ? "BUP" : "IFO");
        else
            std::snprintf(name, sizeof name, "VTS_%02d_0.%s", set, backup ? "BUP" : "IFO");
        return readFile(std::filesystem::path(enginetesting::disc(disc)) / "VIDEO_TS" / name);
    };
}

TEST(IfoCheckTest, TheGeneratedDiscsAreSound)
{
    for (const char *disc : { "pal", "ntsc", "menu", "subs", "wide", "sharp", "langs" }) {
        const NavigationCheck check = checkNavigation(folderLoader(disc));
        EXPECT_TRUE(check.discSound()) << disc << ": " << check.discProblem;
        // The text after the stream operator is evaluated only when the expectation fails, so
        // begin() is not dereferenced on an empty map.
        EXPECT_TRUE(check.titleProblems.empty()) << disc << ": " << check.titleProblems.begin()->second;
    }
}

/// Where the last table the header points to begins: a file cut before it lacks a table.
size_t lastTableStart(const std::vector<uint8_t> &file, size_t firstPointer, size_t lastPointer)
{
    size_t last = 0;
    for (size_t at = firstPointer; at <= lastPointer; at += 4) {
        // Pointers are four bytes, high byte first, and count sectors of 2048 bytes: 00 00 00 02
        // means sector 2, byte 4096. A zero pointer leaves the maximum as it is.
        const size_t sector
            = size_t(file[at]) << 24 | size_t(file[at + 1]) << 16 | size_t(file[at + 2]) << 8 | file[at + 3];
        last = std::max(last, sector * 2048);
    }
    return last;
}

TEST(IfoCheckTest, CutFilesAreRefusedWithoutReadingPastTheirEnd)
{
    const auto manager = readFile(enginetesting::disc("menu") + "/VIDEO_TS/VIDEO_TS.IFO");
    const auto titleSet = readFile(enginetesting::disc("pal") + "/VIDEO_TS/VTS_01_0.IFO");
    ASSERT_TRUE(manager && titleSet);
    // Exact-size copies let a memory checker see any read past the end; cuts in the padding
    // after the last table may pass.
    const size_t managerTables = lastTableStart(*manager, 0xc4, 0xdc);
    // Length 0 is among the cuts. 97 has no factor in common with 2048, so the cuts fall at
    // shifting places within the sectors.
    for (size_t length = 0; length < manager->size(); length += 97) {
        const std::vector<uint8_t> part(manager->begin(), manager->begin() + std::ptrdiff_t(length));
        const bool refused = !checkManagerIfo(part).problem.empty();
        // The comparison includes equality because a file of exactly this length ends just before
        // the table's first byte.
        if (length <= managerTables) {
            EXPECT_TRUE(refused) << length;
        }
    }
    const size_t setTables = lastTableStart(*titleSet, 0xc8, 0xe4);
    for (size_t length = 0; length < titleSet->size(); length += 97) {
        const std::vector<uint8_t> part(titleSet->begin(), titleSet->begin() + std::ptrdiff_t(length));
        const bool refused = !checkTitleSetIfo(part).problem.empty();
        if (length <= setTables) {
            EXPECT_TRUE(refused) << length;
        }
    }
}

TEST(IfoCheckTest, ADamagedBackupMakesTheSetDamagedAndAMissingSetDamagesOnlyItsTitles)
{
    const IfoLoader sound = folderLoader("langs");
    // Only the backup of set 2 is shortened; its main file stays whole, so the refusal of title 2
    // can come from the backup alone.
    const NavigationCheck badBackup = checkNavigation([&](int set, bool backup) {
        auto bytes = sound(set, backup);
        if (bytes && set == 2 && backup)
            bytes->resize(100);
        return bytes;
    });
    EXPECT_TRUE(badBackup.discSound());
    EXPECT_TRUE(badBackup.titleSound(1));
    EXPECT_FALSE(badBackup.titleSound(2));

    const NavigationCheck missing
        = checkNavigation([&](int set, bool backup) { return set == 2 ? std::nullopt : sound(set, backup); });
    EXPECT_TRUE(missing.titleSound(1));
    EXPECT_FALSE(missing.titleSound(2));

    // The flag for the backup is ignored here, so both copies of the manager are gone and no title
    // list is left to judge the disc by.
    const NavigationCheck noManager
        = checkNavigation([&](int set, bool backup) { return set == 0 ? std::nullopt : sound(set, backup); });
    EXPECT_FALSE(noManager.discSound());
}

} // namespace
