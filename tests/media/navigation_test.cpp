#include "mediaengine.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "enginetesting.h"
#include "framecode.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{
using enginetesting::codeOf;
using enginetesting::disc;

using Clock = std::chrono::steady_clock;

using enginetesting::Colour;
using enginetesting::pixelAt;

/// The menu's selection colour is a strong yellow (#ffd800).
bool isYellow(Colour c)
{
    return c.r > 200 && c.g > 170 && c.b < 110;
}

/// Menu buttons of the generated disc, left, top, right, bottom (right and bottom exclusive).
struct ButtonBox
{
    int left;
    int top;
    int right;
    int bottom;
};
constexpr ButtonBox menuButtons[] = { { 200, 120, 520, 200 }, { 200, 248, 520, 328 }, { 200, 376, 520, 456 } };

/// Whether the outline of button `index` (drawn 3 to 9 pixels inside its box) is highlighted.
bool outlineLit(const VideoFrame &frame, int index)
{
    const ButtonBox &box = menuButtons[index];
    return isYellow(pixelAt(frame, (box.left + box.right) / 2, box.top + 5));
}

class NavigationTest : public ::testing::Test
{
protected:
    void connect(const std::string &path)
    {
        engine.SetDVDInputPath(path);
        engine.Connect();
        ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    }

    /// Waits until the screen shows a frame that `accept` takes; returns it (or null).
    template<typename Accept>
    std::shared_ptr<const VideoFrame> waitForFrame(Accept accept, std::chrono::milliseconds timeout = 10s)
    {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            if (auto frame = engine.CurrentFrame(); frame && accept(*frame))
                return frame;
            std::this_thread::sleep_for(5ms);
        }
        return nullptr;
    }

    std::shared_ptr<const VideoFrame> waitForMenu()
    {
        const auto until = Clock::now() + 10s;
        while (Clock::now() < until && !engine.IsMenuShown())
            std::this_thread::sleep_for(5ms);
        return waitForFrame([](const VideoFrame &f) {
            return f.title == 0 && outlineLit(f, 0) + outlineLit(f, 1) + outlineLit(f, 2) == 1;
        });
    }

    std::vector<int> recordFrames(std::chrono::milliseconds duration, std::vector<Clock::time_point> *times = nullptr)
    {
        return enginetesting::recordFrames(engine, duration, {}, times);
    }

    MediaEngine engine;
};

TEST_F(NavigationTest, MenuOperationsWithoutGraphOrMenuAreHarmless)
{
    engine.DVDPlayAdvanced(false, 2.0);
    engine.DVDShowMenu(DVDMenu::Root);
    engine.DVDSelectAt(300, 150);
    engine.DVDActivateButton();
    EXPECT_FALSE(engine.IsMenuShown());
    EXPECT_TRUE(engine.PlayForward());

    connect(disc("pal"));
    ASSERT_TRUE(engine.DVDPlayAt(1, 1));
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.title == 1; }));
    // The plain disc has no menus: the title keeps playing.
    engine.DVDShowMenu(DVDMenu::Root);
    engine.DVDSelectAt(300, 150);
    engine.DVDActivateButton();
    engine.DVDPlayAdvanced(true, -1.0);
    engine.DVDPlayAdvanced(true, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(engine.PlaySpeed(), 1.0);
    std::this_thread::sleep_for(300ms);
    const auto frame = engine.CurrentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title, 1);
    EXPECT_FALSE(engine.IsMenuShown());
}

TEST_F(NavigationTest, FirstPlayOpensTheStillMenuWhichWaitsWithTheFirstButtonHighlighted)
{
    connect(disc("menu"));
    engine.Run();
    const auto menu = waitForMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(outlineLit(*menu, 0));
    EXPECT_FALSE(outlineLit(*menu, 1));
    EXPECT_EQ(engine.DVDGetProperty("Title", ""), "0");
    // An endless still: nothing ends and the picture stays the menu.
    std::this_thread::sleep_for(1500ms);
    int event = 0;
    EXPECT_FALSE(engine.GetEventCode(event));
    const auto later = engine.CurrentFrame();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->title, 0);
    EXPECT_TRUE(engine.IsMenuShown());
    EXPECT_TRUE(outlineLit(*later, 0));
}

TEST_F(NavigationTest, SelectingByVideoCoordinatesMovesTheHighlightAndActivatingPlaysThatTitle)
{
    struct Case
    {
        int x;
        int y;
        int button;
    };
    // Centres, corners just inside, and a point between buttons (which keeps the last one).
    const Case cases[] = { { 360, 288, 1 }, { 519, 455, 2 }, { 200, 120, 0 }, { 360, 230, 0 }, { 201, 327, 1 } };
    connect(disc("menu"));
    engine.Run();
    ASSERT_TRUE(waitForMenu());
    for (const Case &c : cases) {
        engine.DVDSelectAt(c.x, c.y);
        const auto frame = waitForFrame([&](const VideoFrame &f) { return outlineLit(f, c.button); }, 5s);
        ASSERT_TRUE(frame) << "select at " << c.x << "," << c.y;
        for (int other = 0; other < 3; ++other) {
            if (other != c.button) {
                EXPECT_FALSE(outlineLit(*frame, other)) << "select at " << c.x << "," << c.y;
            }
        }
    }
    engine.DVDSelectAt(360, 416);
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return outlineLit(f, 2); }, 5s));
    engine.DVDActivateButton();
    const auto played = waitForFrame([](const VideoFrame &f) {
        const auto code = codeOf(f);
        return code && code->title == 3;
    });
    ASSERT_TRUE(played);
    EXPECT_FALSE(engine.IsMenuShown());
    EXPECT_EQ(engine.DVDGetProperty("Title", ""), "3");
}

TEST_F(NavigationTest, RootMenuDuringATitleLeadsBackToTheMenu)
{
    connect(disc("menu"));
    engine.Run();
    ASSERT_TRUE(waitForMenu());
    ASSERT_TRUE(engine.DVDPlayAt(2, 2));
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) {
        const auto code = codeOf(f);
        return code && code->title == 2;
    }));
    engine.DVDShowMenu(DVDMenu::Root);
    ASSERT_TRUE(waitForMenu());
    EXPECT_EQ(engine.DVDGetProperty("Title", ""), "0");
}

// Leaving a held menu still for a title must not leave the still's release behind: the next
// still the disc meets, the menu's own when asked for before the title got far, must hold.
TEST_F(NavigationTest, AMenuCalledSoonAfterLeavingTheMenusStillHoldsItsOwnStill)
{
    connect(disc("menu"));
    engine.Run();
    ASSERT_TRUE(waitForMenu());
    std::this_thread::sleep_for(200ms);
    engine.Pause();
    ASSERT_TRUE(engine.DVDPlayAt(1, 1));
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) {
        const auto code = codeOf(f);
        return code && code->title == 1;
    }));
    engine.DVDShowMenu(DVDMenu::Root);
    // Paused: the menu's first picture is on screen before its buttons are read.
    ASSERT_TRUE(waitForMenu());
    engine.Run();
    std::this_thread::sleep_for(1500ms);
    int event = 0;
    EXPECT_FALSE(engine.GetEventCode(event)) << "event " << event;
    ASSERT_TRUE(engine.IsMenuShown());
    engine.DVDSelectAt(360, 416);
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return outlineLit(f, 2); }, 5s));
    engine.DVDActivateButton();
    EXPECT_TRUE(waitForFrame([](const VideoFrame &f) {
        const auto code = codeOf(f);
        return code && code->title == 3;
    }));
}

TEST_F(NavigationTest, AMenuAskedForBeforeRunIsShownWithoutStartingPlayback)
{
    connect(disc("menu"));
    engine.DVDShowMenu(DVDMenu::Title);
    ASSERT_TRUE(waitForMenu());
    EXPECT_EQ(engine.State(), GraphState::Stopped);
}

TEST_F(NavigationTest, TheDiscsSubtitleIsInTheSample)
{
    connect(disc("subs"));
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.frameIndex >= 50; }));
    engine.Pause();
    VideoFrame sample;
    engine.GetSample(sample, false);
    ASSERT_FALSE(sample.isEmpty());
    const auto code = codeOf(sample);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->frame, sample.frameIndex);
    // Inside the box: its near-white fill; on its edge: the dark border; outside: the video.
    const Colour fill = pixelAt(sample, 360, 476);
    EXPECT_GT(fill.r, 215);
    EXPECT_GT(fill.g, 215);
    EXPECT_GT(fill.b, 215);
    const Colour border = pixelAt(sample, 360, 452);
    EXPECT_LT(border.r + border.g + border.b, 150);

    // The same frame without subtitles differs there.
    MediaEngine plain;
    plain.SetDVDInputPath(disc("pal"));
    plain.Connect();
    ASSERT_TRUE(plain.DVDPlayAt(1, 0, 0, 0, int(sample.frameIndex)));
    plain.Pause();
    ASSERT_TRUE(plain.WaitForSeek(10s));
    const auto bare = plain.CurrentFrame();
    ASSERT_TRUE(bare);
    const Colour under = pixelAt(*bare, 360, 476);
    EXPECT_FALSE(under.r > 215 && under.g > 215 && under.b > 215);
}

TEST_F(NavigationTest, AtSpeedTwoTheTitleTimeAdvancesTwiceAsFastAsTheWallClock)
{
    connect(disc("pal"));
    ASSERT_TRUE(engine.DVDPlayAt(1, 1));
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.title == 1; }));
    engine.DVDPlayAdvanced(true, 2.0);
    EXPECT_TRUE(engine.PlayForward());
    EXPECT_DOUBLE_EQ(engine.PlaySpeed(), 2.0);
    std::vector<Clock::time_point> times;
    const auto frames = recordFrames(2500ms, &times);
    ASSERT_GE(frames.size(), 20u);
    // Measured between the first and last change seen, from the pictures' own codes.
    const double wall = std::chrono::duration<double>(times.back() - times.front()).count();
    const double title = (frames.back() - frames.front()) / 25.0;
    EXPECT_NEAR(title / wall, 2.0, 0.3);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i], frames[i - 1]);
}

TEST_F(NavigationTest, BackwardsAtHalfSpeedShowsEveryFrameInFallingOrder)
{
    struct Case
    {
        const char *disc;
        int fps;
        int second;
        int frame;
    };
    // Starting in the middle of a unit, and (NTSC) across a chapter's cell boundary.
    for (const Case &c : { Case { "pal", 25, 5, 3 }, Case { "ntsc", 30, 2, 14 } }) {
        SCOPED_TRACE(c.disc);
        connect(disc(c.disc));
        ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, c.second, c.frame));
        engine.Pause();
        ASSERT_TRUE(engine.WaitForSeek(10s));
        engine.DVDPlayAdvanced(false, 0.5);
        EXPECT_FALSE(engine.PlayForward());
        // A direction chosen while paused waits for Run.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(engine.State(), GraphState::Paused);
        EXPECT_EQ(engine.CurrentFrame()->frameIndex, c.second * c.fps + c.frame);
        engine.Run();
        const auto frames = recordFrames(2500ms);
        ASSERT_GE(frames.size(), 25u);
        EXPECT_EQ(frames.front(), c.second * c.fps + c.frame);
        for (size_t i = 1; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], frames[i - 1] - 1) << "at step " << i;
        // The time property follows the picture.
        const auto frame = engine.CurrentFrame();
        EXPECT_EQ(engine.DVDGetProperty("Time", ""), FormatTimeText(frame->frameIndex, c.fps));
        engine.Disconnect();
    }
}

TEST_F(NavigationTest, BackwardsAtEightFallsAtAboutEightTimesRealTimeAndHoldsAtTheStart)
{
    connect(disc("pal"));
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 9, 20));
    engine.Pause();
    ASSERT_TRUE(engine.WaitForSeek(10s));
    engine.DVDPlayAdvanced(false, 8.0);
    engine.Run();
    std::vector<Clock::time_point> times;
    const auto frames = recordFrames(1000ms, &times);
    ASSERT_GE(frames.size(), 5u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_LT(frames[i], frames[i - 1]);
    const double wall = std::chrono::duration<double>(times.back() - times.front()).count();
    const double title = (frames.front() - frames.back()) / 25.0;
    EXPECT_NEAR(title / wall, 8.0, 2.0);
    // At the title's start backwards play holds on the first frame.
    const auto first = waitForFrame([](const VideoFrame &f) {
        const auto code = codeOf(f);
        return code && code->frame == 0;
    });
    ASSERT_TRUE(first);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(engine.CurrentFrame()->frameIndex, 0);
}

TEST_F(NavigationTest, SpeedZeroHoldsThePictureAndForwardsAfterBackwardsGoesOnFromIt)
{
    connect(disc("pal"));
    ASSERT_TRUE(engine.DVDPlayAt(2, 0, 0, 4, 0));
    engine.Pause();
    ASSERT_TRUE(engine.WaitForSeek(10s));
    engine.DVDPlayAdvanced(false, 1.0);
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.frameIndex < 95; }));
    // Speed 0 holds the picture; only Run, Pause and Stop change the state.
    engine.DVDPlayAdvanced(true, 0.0);
    EXPECT_EQ(engine.State(), GraphState::Running);
    std::this_thread::sleep_for(100ms);
    const auto held = engine.CurrentFrame();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(engine.CurrentFrame(), held);
    const auto before = engine.GetStatistics();
    engine.DVDPlayAdvanced(true, 1.0);
    EXPECT_EQ(engine.State(), GraphState::Running);
    const auto frames = recordFrames(800ms);
    const auto after = engine.GetStatistics();
    ASSERT_GE(frames.size(), 10u);
    // The held picture (unless the next came before recording began), then the very next
    // one, shown for its own time: nothing read ahead backwards is skipped over. A loaded
    // machine may drop a late picture, which the engine counts.
    const size_t next = frames[0] == held->frameIndex ? 1 : 0;
    const auto slack = int(std::min<uint64_t>(after.framesDropped - before.framesDropped, 3));
    EXPECT_GT(frames[next], held->frameIndex);
    EXPECT_LE(frames[next], held->frameIndex + 1 + slack);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i], frames[i - 1]);
}

/// Counts the sound it gets and keeps time like a device whose clock runs at `rate` times the
/// wall clock.
class ClockSink : public AudioSink
{
public:
    explicit ClockSink(double rate)
        : m_rate(rate)
    { }
    bool open(int rate, int channels) override { return m_clock.open(rate, channels); }
    bool write(const int16_t *samples, int frames) override
    {
        written += frames;
        return m_clock.write(samples, frames);
    }
    double playedSeconds() const override { return m_clock.playedSeconds() * m_rate; }
    void pause() override { m_clock.pause(); }
    void resume() override { m_clock.resume(); }
    void reset() override { m_clock.reset(); }
    void close() override { m_clock.close(); }

    std::atomic<int64_t> written { 0 };

private:
    double m_rate;
    NullAudioSink m_clock;
};

TEST_F(NavigationTest, SoundIsMutedAtOtherSpeedsAndBackAtNormalSpeed)
{
    auto sink = std::make_shared<ClockSink>(1.0);
    engine.SetAudioSink(sink);
    connect(disc("pal"));
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.frameIndex >= 10; }));
    for (const auto &[forward, speed] :
        { std::pair { true, 2.0 }, std::pair { false, 1.0 }, std::pair { true, 0.5 } }) {
        engine.DVDPlayAdvanced(forward, speed);
        std::this_thread::sleep_for(200ms);
        const int64_t before = sink->written;
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(sink->written, before) << "speed " << speed << (forward ? " forwards" : " backwards");
    }
    // Counted from before the switch: the sink takes what was read ahead at once.
    const int64_t before = sink->written;
    engine.DVDPlayAdvanced(true, 1.0);
    std::this_thread::sleep_for(700ms);
    EXPECT_GT(sink->written - before, 12000);
}

TEST_F(NavigationTest, AtNormalSpeedPicturesFollowTheSoundClock)
{
    // A device that plays 20 % slow: pictures must slow down with it, not keep wall time.
    auto sink = std::make_shared<ClockSink>(0.8);
    engine.SetAudioSink(sink);
    connect(disc("pal"));
    engine.Run();
    ASSERT_TRUE(waitForFrame([](const VideoFrame &f) { return f.frameIndex >= 5; }));
    std::vector<Clock::time_point> times;
    const auto frames = recordFrames(3s, &times);
    ASSERT_GE(frames.size(), 30u);
    // The first second settles the clocks; measure after it.
    size_t from = 0;
    while (from < times.size() && times[from] - times.front() < 1s)
        ++from;
    ASSERT_LT(from + 10, frames.size());
    const double wall = std::chrono::duration<double>(times.back() - times[from]).count();
    const double rate = (frames.back() - frames[from]) / wall;
    EXPECT_NEAR(rate, 20.0, 2.5);
}

} // namespace
