// Damaged and crafted discs (made by stillmark-damagedisc with the test discs): refused as a
// whole or title by title with a clear outcome, the sound titles still played, and neither the
// engine nor stillmark-snap crashes.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "discinfo.h"
#include "mediaengine.h"
#include "snaprun.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{

// One row of the table below. The tests branch on the zeros: damagedTitle 0 takes the whole-disc
// path, soundTitle 0 leaves out the part that plays a title. Other values are title numbers
// counted from 1.
struct Damage
{
    // Names the disc's folder under damaged/ and, with its dashes replaced, the test case itself,
    // so no two rows may share a recipe.
    const char *recipe;
    /// 0: the whole disc is refused; else the title refused.
    int damagedTitle;
    /// A title that still plays (0 with a refused disc).
    int soundTitle;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing case would be printed as the struct's raw bytes.
void PrintTo(const Damage &damage, std::ostream *out)
{
    *out << damage.recipe;
}

// One crafted table per kind of fault the libraries trip over.
const Damage navigationDamage[] = {
    { "title-table-past-end", 0, 0 },
    { "first-play-commands", 0, 0 },
    { "chain-past-table", 2, 1 },
    { "cells-past-table", 2, 1 },
    { "reserved-video-format", 2, 1 },
    { "program-map-zero", 3, 1 },
    { "program-map-falling", 2, 3 },
    { "cell-time-ff", 3, 2 },
    { "cell-time-99h", 1, 2 },
    { "title-set-out-of-range", 3, 1 },
    { "chapters-beyond-set", 1, 3 },
};

std::string damagedDisc(const std::string &recipe)
{
    return snaprun::disc("damaged/" + recipe);
}

class DamagedNavigationTest : public ::testing::TestWithParam<Damage>
{
protected:
    // A skip in SetUp keeps the test body from running. The check is made for each recipe, so one
    // missing disc skips just its own cases.
    void SetUp() override
    {
        if (!std::filesystem::exists(damagedDisc(GetParam().recipe)))
            GTEST_SKIP() << "no damaged test discs (stillmark-damagedisc was not built)";
    }
};

TEST_P(DamagedNavigationTest, DiscInfoRefusesTheDamageAndKeepsTheSoundTitles)
{
    const Damage &damage = GetParam();
    std::string error;
    bool damaged = false;
    // The flag speaks for the disc as a whole: it is expected set when no info comes back, and
    // clear when a single title is damaged but the rest can be listed.
    const auto info = ReadDiscInfo(damagedDisc(damage.recipe), &error, &damaged);
    if (damage.damagedTitle == 0) {
        EXPECT_FALSE(info);
        EXPECT_TRUE(damaged) << error;
        return;
    }
    ASSERT_TRUE(info) << error;
    EXPECT_FALSE(damaged);
    // A damaged title keeps its place in the list, so the numbers of the others do not shift.
    // Title 3 of "program-map-zero" is read at index 2, and at() throws if the list is too short.
    const TitleInfo &bad = info->titles.at(size_t(damage.damagedTitle - 1));
    EXPECT_TRUE(bad.damaged());
    EXPECT_EQ(bad.chapterCount(), 0);
    EXPECT_EQ(bad.lengthFrames, 0);
    const TitleInfo &good = info->titles.at(size_t(damage.soundTitle - 1));
    EXPECT_FALSE(good.damaged()) << good.damage;
    EXPECT_GT(good.lengthFrames, 0);
}

TEST_P(DamagedNavigationTest, TheEngineRefusesTheDamagedTitleSaysWhichAndPlaysTheOthers)
{
    const Damage &damage = GetParam();
    MediaEngine engine;
    engine.SetDVDInputPath(damagedDisc(damage.recipe));
    engine.SetRenderAudio(false);
    engine.Connect();
    if (damage.damagedTitle == 0) {
        EXPECT_EQ(engine.DiscOpened(), DiscStatus::Damaged);
        EXPECT_FALSE(engine.DVDPlayAt(1, 1));
        return;
    }
    ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    engine.SetPaced(false);
    // Both forms of the call, with two arguments and with five, must refuse the title.
    EXPECT_FALSE(engine.DVDPlayAt(damage.damagedTitle, 1));
    EXPECT_FALSE(engine.DVDPlayAt(damage.damagedTitle, 0, 0, 0, 5));
    int event = 0;
    // One event is taken, and it must be the damage report: another event queued ahead of it would
    // fail the comparison.
    ASSERT_TRUE(engine.GetEventCode(event));
    EXPECT_EQ(event, EventDamaged);
    EXPECT_EQ(engine.DamagedTitle(), damage.damagedTitle);

    // The same engine goes on after the refusals without a new Connect. The target is one second
    // in, so the sound title must be longer than that.
    ASSERT_TRUE(engine.DVDPlayAt(damage.soundTitle, 0, 0, 1, 0));
    engine.Pause();
    ASSERT_TRUE(engine.WaitForSeek(20s));
    const auto frame = engine.CurrentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title, damage.soundTitle);
}

TEST_P(DamagedNavigationTest, SnapExitsWithItsStatusAndWritesNoFile)
{
    const Damage &damage = GetParam();
    const auto folder = std::filesystem::temp_directory_path() / ("stillmark-damaged-" + std::string(damage.recipe));
    // A refused.png left by an interrupted run would fail the check that nothing was written, so
    // the folder starts empty. Its name carries the recipe, which keeps the cases apart.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string disc = damagedDisc(damage.recipe);
    // With the whole disc refused there is no particular damaged title, and 0 is no title number,
    // so title 1 is asked for.
    const int title = damage.damagedTitle == 0 ? 1 : damage.damagedTitle;
    const auto refused = snaprun::runSnap(
        disc + " --title " + std::to_string(title) + " --time 0:00:01 -o " + (folder / "refused.png").string());
    EXPECT_EQ(refused.exitCode, 4) << refused.output;
    EXPECT_NE(refused.output.find("damaged"), std::string::npos) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "refused.png"));
    // Listing the disc fails with status 4 when the whole disc is refused; one damaged title among
    // sound ones still gives 0.
    EXPECT_EQ(snaprun::runSnap("--info " + disc).exitCode, damage.damagedTitle == 0 ? 4 : 0);
    if (damage.soundTitle != 0) {
        const auto played = snaprun::runSnap(disc + " --title " + std::to_string(damage.soundTitle)
            + " --time 0:00:01 -o " + (folder / "played.png").string());
        EXPECT_EQ(played.exitCode, 0) << played.output;
        EXPECT_TRUE(std::filesystem::exists(folder / "played.png"));
    }
    // The checks above are EXPECTs, which do not return on failure, so this clean-up is still
    // reached.
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(CraftedTables, DamagedNavigationTest, ::testing::ValuesIn(navigationDamage),
    [](const ::testing::TestParamInfo<Damage> &info) {
        std::string name = info.param.recipe;
        // GoogleTest does not accept dashes in test names: "cell-time-ff" becomes "cell_time_ff".
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

class DamagedDataTest : public ::testing::TestWithParam<const char *>
{
};

// Damaged picture data: the disc opens, every seek ends (shown or failed) and nothing crashes;
// stillmark-snap ends with one of its own statuses.
TEST_P(DamagedDataTest, SeeksEndAndNothingCrashes)
{
    const std::string disc = damagedDisc(GetParam());
    if (!std::filesystem::exists(disc))
        GTEST_SKIP() << "no damaged test discs (stillmark-damagedisc was not built)";
    MediaEngine engine;
    engine.SetDVDInputPath(disc);
    engine.SetRenderAudio(false);
    engine.Connect();
    ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    engine.SetPaced(false);
    // Paused, so that the picture a seek brings is still the one on screen when it is read below.
    engine.Pause();
    // Every frame of the first title: each seek answers (a clean picture within a second of
    // its target, or a failure) within two seconds, never waits on the damage.
    for (int frame = 0; frame < 250; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Frame 137 is asked for as 5 seconds and 12 frames. A refused seek counts as an answer,
        // so the loop moves on.
        if (!engine.DVDPlayAt(1, 0, 0, frame / 25, frame % 25))
            continue;
        const bool landed = engine.WaitForSeek(2s);
        // WaitForSeek alone cannot tell a failed seek from one still running; this check separates
        // them.
        ASSERT_FALSE(engine.SeekInProgress()) << "a seek still waits after two seconds";
        if (const auto shown = engine.CurrentFrame(); landed && shown) {
            // 25 frames are one second of this title. The exact frame is not demanded, since its
            // own data may be what is damaged.
            EXPECT_LE(std::abs(shown->frameIndex - frame), 25) << "a picture far from the target stood in";
        }
    }
    // The outcome on title 3 is left open: the call just has to come back.
    if (engine.DVDPlayAt(3, 0, 0, 3, 7))
        engine.WaitForSeek(2s);
    const auto folder = std::filesystem::temp_directory_path() / ("stillmark-damaged-" + std::string(GetParam()));
    std::filesystem::create_directories(folder);
    const auto result = snaprun::runSnap(disc + " --title 1 --time 0:00:02 -o " + (folder / "frame.png").string());
    EXPECT_TRUE(result.exitCode >= 0 && result.exitCode <= 4) << result.output;
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(DamagedVobs, DamagedDataTest, ::testing::Values("flip-bits", "truncate", "zero-nav"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
