// The exact seek's own state, without a disc: where its searches start after a late landing,
// how the decoder's call for an earlier start reaches the reader, and how it ends.

#include "engine/exactseek.h"

#include <gtest/gtest.h>

using namespace stillmark::media::engine;

namespace
{

using Step = ExactSeek::Step;
// A retry goes back one second, so at this rate each moves the search by 25 frames.
constexpr int Fps = 25;

/// A seek for frame `target` of title 1 that the reader has entered and searched once.
ExactSeek searchedSeek(int64_t target, uint64_t generation = 7)
{
    // The first unit reported after entering leads to a search wherever it lies; from the second
    // on, atUnit() judges the landing against the target.
    ExactSeek seek;
    seek.begin(generation, 1, target);
    EXPECT_EQ(seek.enter(generation), target);
    EXPECT_EQ(seek.atUnit(0, Fps), Step::Search) << "the first unit of the title is where the search starts";
    return seek;
}

TEST(SeekStateTest, ALateLandingSearchesASecondEarlierUntilItLandsInTime)
{
    ExactSeek seek = searchedSeek(100);
    // Unit 110 lies after the target 100, so the search moves to 100 - 25 = 75; 101 is still late
    // by one frame and moves it to 50. A unit exactly at the target is in time.
    EXPECT_EQ(seek.atUnit(110, Fps), Step::Search);
    EXPECT_EQ(seek.searchFrame(), 75);
    EXPECT_EQ(seek.atUnit(101, Fps), Step::Search);
    EXPECT_EQ(seek.searchFrame(), 50);
    EXPECT_TRUE(seek.withReader(7)) << "nothing read before the landing holds may go out";
    EXPECT_EQ(seek.atUnit(100, Fps), Step::Accept);
    EXPECT_FALSE(seek.withReader(7));
    EXPECT_TRUE(seek.decodingFor(7));
    EXPECT_FALSE(seek.decodingFor(8));
}

TEST(SeekStateTest, ASearchForTheFirstFrameThatLandsLateStartsTheTitleOnce)
{
    ExactSeek seek = searchedSeek(10);
    EXPECT_EQ(seek.atUnit(30, Fps), Step::Search);
    // One second before frame 10 would be -15, so the search is held at 0. Landing late from there
    // leaves one more step, entering at the title's start, after which even a late landing is
    // accepted.
    EXPECT_EQ(seek.searchFrame(), 0);
    EXPECT_EQ(seek.atUnit(30, Fps), Step::TitleStart);
    EXPECT_EQ(seek.atUnit(30, Fps), Step::Accept) << "the title's start is as early as it gets";
}

TEST(SeekStateTest, RetriesEndAfterTheirLimitWithTheLandingAsItIs)
{
    // The target is large so that going back a second at a time runs into the retry limit before
    // it reaches the title's start.
    ExactSeek seek = searchedSeek(100000);
    for (int attempt = 1; attempt <= MaxSeekRetries; ++attempt)
        ASSERT_EQ(seek.atUnit(100001, Fps), Step::Search) << "attempt " << attempt;
    EXPECT_EQ(seek.atUnit(100001, Fps), Step::Accept);
    EXPECT_FALSE(seek.startEarlier(Fps)) << "the decoder's call for an earlier start shares the same limit";
}

TEST(SeekStateTest, TheDecodersCallForAnEarlierStartIsMadeByTheReaderInANewGeneration)
{
    ExactSeek seek = searchedSeek(100);
    // Landing before the target is fine, as frames 90 to 99 can be decoded on the way to 100.
    ASSERT_EQ(seek.atUnit(90, Fps), Step::Accept);

    ASSERT_TRUE(seek.startEarlier(Fps));
    EXPECT_TRUE(seek.restartDue());
    EXPECT_TRUE(seek.restartingFor(7)) << "the late pictures are of no use";
    EXPECT_FALSE(seek.decodingFor(7));
    EXPECT_FALSE(seek.settled());

    // The restart moves the seek to generation 8, so commands and pictures still under way for 7
    // can be told apart and dropped.
    seek.restart(8);
    EXPECT_FALSE(seek.restartDue());
    EXPECT_FALSE(seek.enter(7)) << "a command of the old generation no longer enters";
    EXPECT_EQ(seek.enter(8), 75);
    EXPECT_EQ(seek.atUnit(0, Fps), Step::Search);
    // The landing is measured against the target 100 and not the search frame 75, so 80 is in
    // time. Accepting it adds no retry, and the attempt count stays at the one restart.
    EXPECT_EQ(seek.atUnit(80, Fps), Step::Accept);
    EXPECT_EQ(seek.attempt(), 1);
}

TEST(SeekStateTest, ACallForAnEarlierStartAtTheFirstFrameEntersAtTheTitlesStart)
{
    ExactSeek seek = searchedSeek(0);
    ASSERT_EQ(seek.atUnit(0, Fps), Step::Accept);
    // The call is granted even though no frame lies before 0; what changes is that the next entry
    // skips the search.
    ASSERT_TRUE(seek.startEarlier(Fps));
    seek.restart(8);
    EXPECT_EQ(seek.enter(8), 0);
    EXPECT_TRUE(seek.withReader(8));
    EXPECT_EQ(seek.atUnit(0, Fps), Step::Accept) << "no search: the title's start is the landing";
}

TEST(SeekStateTest, ASeekSettlesOnlyWhenTheLastOneBegunEnds)
{
    ExactSeek seek;
    EXPECT_TRUE(seek.settled());
    seek.begin(1, 1, 10);
    seek.begin(2, 1, 20);
    EXPECT_FALSE(seek.settled());
    EXPECT_FALSE(seek.enter(1)) << "the replaced seek's command is stale";
    ASSERT_EQ(seek.enter(2), 20);
    // The first unit starts the search and the second, not after frame 20, is accepted, which
    // brings the seek to decoding.
    seek.atUnit(0, Fps);
    seek.atUnit(0, Fps);
    seek.targetDecoded();
    EXPECT_EQ(seek.phase(), ExactSeek::Phase::Presenting);
    // A decoded target is not enough: the seek stays open until its picture has been shown.
    EXPECT_FALSE(seek.settled());
    seek.shown();
    EXPECT_TRUE(seek.settled());
    EXPECT_TRUE(seek.lastShown());

    seek.begin(3, 1, 30);
    // Cancelling settles the seek as well, but lastShown() then turns false, so a waiter can tell
    // it from the seek before, which did reach the screen.
    seek.cancel();
    EXPECT_TRUE(seek.settled());
    EXPECT_FALSE(seek.lastShown());
    EXPECT_FALSE(seek.active());
}

} // namespace
