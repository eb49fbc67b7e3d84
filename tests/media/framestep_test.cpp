// Single-frame steps and the subtitle switch, through the engine on generated discs.

#include "mediaengine.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "enginetesting.h"
#include "framecode.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{
using enginetesting::codeOf;
using enginetesting::disc;

/// Waits until the screen shows frame `frame` of `title` by its frame code.
bool showsFrame(const MediaEngine &engine, int title, int64_t frame, std::chrono::milliseconds timeout = 15s)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (auto shown = engine.CurrentFrame()) {
            const auto code = codeOf(*shown);
            if (code && code->title == title && code->frame == frame)
                return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

int64_t codeOnScreen(const MediaEngine &engine)
{
    const auto shown = engine.CurrentFrame();
    const auto code = shown ? codeOf(*shown) : std::nullopt;
    return code ? code->frame : -1;
}

class FrameStepTest : public ::testing::Test
{
protected:
    /// Paused on `frame` of PAL title 1 (10 s, chapters at 4 s and 8 s, closed groups of 10).
    void pauseAt(int64_t frame)
    {
        engine.SetDVDInputPath(disc("pal"));
        engine.Connect();
        ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, int(frame / 25), int(frame % 25)));
        engine.Pause();
        ASSERT_TRUE(showsFrame(engine, 1, frame)) << "on screen: " << codeOnScreen(engine);
    }

    MediaEngine engine;
};

TEST_F(FrameStepTest, EachStepShowsTheNextOrPreviousFrameExactlyAndStaysPaused)
{
    struct Case
    {
        int64_t from;
        int delta;
        const char *what;
    };
    const Case cases[] = {
        { 37, 1, "within a group" },
        { 37, -1, "back within a group" },
        { 50, -1, "back over the start of a group" },
        { 99, 1, "into the second chapter" },
        { 100, -1, "back out of the second chapter" },
        { 0, 1, "from the first frame" },
        { 248, 1, "onto the last frame" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pauseAt(c.from);
        ASSERT_TRUE(engine.DVDStepFrame(c.delta));
        EXPECT_TRUE(showsFrame(engine, 1, c.from + c.delta)) << "on screen: " << codeOnScreen(engine);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(codeOnScreen(engine), c.from + c.delta) << "a step holds its frame";
        EXPECT_EQ(engine.State(), GraphState::Paused);
    }
}

TEST_F(FrameStepTest, StepsGivenQuicklyAddUpAndTheTitlesEndsRefuse)
{
    pauseAt(20);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(engine.DVDStepFrame(1));
    EXPECT_TRUE(showsFrame(engine, 1, 25)) << "on screen: " << codeOnScreen(engine);
    ASSERT_TRUE(engine.DVDStepFrame(-3));
    EXPECT_TRUE(showsFrame(engine, 1, 22)) << "on screen: " << codeOnScreen(engine);

    pauseAt(0);
    EXPECT_FALSE(engine.DVDStepFrame(-1));
    pauseAt(249);
    EXPECT_FALSE(engine.DVDStepFrame(1));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(codeOnScreen(engine), 249);
}

TEST(FrameStepMenu, AMenuHasNoFramesToStep)
{
    MediaEngine engine;
    engine.SetDVDInputPath(disc("menu"));
    engine.Connect();
    engine.Run();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!engine.IsMenuShown() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(engine.IsMenuShown());
    EXPECT_FALSE(engine.DVDStepFrame(1));
}

/// The subtitle's box on the generated disc: a near-white fill around (360, 476).
bool subtitleShown(const VideoFrame &frame)
{
    const uint8_t *p = frame.pixels.data() + size_t(476) * size_t(frame.stride) + size_t(360) * 4;
    return p[0] > 215 && p[1] > 215 && p[2] > 215;
}

TEST(SubtitleSwitch, OffTakesTheSubtitleOffThePausedPictureAndOnPutsItBack)
{
    MediaEngine engine;
    // Paused where the subtitle shows; it starts with the title, so the title plays from there.
    auto pauseUnderTheSubtitle = [&] {
        engine.SetDVDInputPath(disc("subs"));
        engine.Connect();
        engine.Run();
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (std::chrono::steady_clock::now() < until && codeOnScreen(engine) < 50)
            std::this_thread::sleep_for(5ms);
        engine.Pause();
        std::this_thread::sleep_for(200ms);
        return codeOnScreen(engine);
    };
    auto waitFor = [&](bool shown, int64_t frame) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            const auto picture = engine.CurrentFrame();
            if (picture && subtitleShown(*picture) == shown && codeOnScreen(engine) == frame)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    };
    const int64_t paused = pauseUnderTheSubtitle();
    ASSERT_GE(paused, 50);
    ASSERT_TRUE(waitFor(true, paused));

    engine.SetSubtitlesShown(false);
    EXPECT_FALSE(engine.SubtitlesShown());
    EXPECT_TRUE(waitFor(false, paused)) << "switched off while paused";
    // What a snapshot takes is what the screen shows.
    VideoFrame sample;
    engine.GetSample(sample, false);
    EXPECT_FALSE(subtitleShown(sample));

    // Off stays off for the pictures that follow, on the next disc opened too.
    const int64_t again = pauseUnderTheSubtitle();
    ASSERT_GE(again, 50);
    EXPECT_FALSE(engine.SubtitlesShown());
    EXPECT_TRUE(waitFor(false, again));

    engine.SetSubtitlesShown(true);
    EXPECT_TRUE(waitFor(true, again)) << "switched on again";
}

} // namespace

namespace
{
// Title 1 of the menu disc hands over to the menu at its end: its last pictures, still in the
// decoder when the menu's data comes, are the title's own.
TEST(TitleEnd, ThePicturesLeftInTheDecoderWhenTheProgramMovesOnKeepTheirTitle)
{
    for (const int64_t frame : { 249, 248 }) {
        MediaEngine engine;
        engine.SetDVDInputPath(disc("menu"));
        engine.Connect();
        ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, int(frame / 25), int(frame % 25)));
        engine.Pause();
        EXPECT_TRUE(showsFrame(engine, 1, frame)) << "on screen: " << codeOnScreen(engine);
    }
}
}
