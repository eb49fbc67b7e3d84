// The engine with deinterlacing on. The generated discs are progressive, so these show that the
// deinterlacer's one-picture delay costs no exactness and no flow, and that progressive
// pictures reach the screen untouched; deinterlacer_test.cpp shows the deinterlacing itself.

#include "mediaengine.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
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

class DeinterlaceEngineTest : public ::testing::Test
{
protected:
    void connect(const std::string &path)
    {
        engine.SetDVDInputPath(path);
        engine.SetRenderAudio(false);
        engine.Connect();
        ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    }

    /// Seeks while paused to frame `frame` of `title`; the frame the screen then shows.
    std::shared_ptr<const VideoFrame> frameAt(int title, int fps, int frame)
    {
        if (!engine.DVDPlayAt(title, 0, 0, frame / fps, frame % fps))
            return nullptr;
        engine.Pause();
        if (!engine.WaitForSeek(10s))
            return nullptr;
        return engine.CurrentFrame();
    }

    std::vector<int> recordFrames(std::chrono::milliseconds duration, const std::function<void(int)> &everyTick = {})
    {
        return enginetesting::recordFrames(engine, duration, everyTick);
    }

    MediaEngine engine;
};

TEST_F(DeinterlaceEngineTest, PausedSeeksShowExactlyTheirFrameAndProgressivePicturesUntouched)
{
    struct Case
    {
        const char *disc;
        int title, fps, frame;
    };
    // First and last frames of titles (the last has no successor: it leaves the deinterlacer
    // at the end of the data or when the next title begins), frames at and right after chapter
    // starts, and pictures inside groups.
    const Case cases[] = {
        { "pal", 1, 25, 0 },
        { "pal", 1, 25, 101 },
        { "pal", 1, 25, 163 },
        { "pal", 1, 25, 249 },
        { "pal", 2, 25, 50 },
        { "pal", 2, 25, 151 },
        { "pal", 2, 25, 199 },
        { "pal", 3, 25, 0 },
        { "pal", 3, 25, 99 },
        { "menu", 2, 25, 101 },
        { "ntsc", 1, 30, 0 },
        { "ntsc", 1, 30, 61 },
        { "ntsc", 1, 30, 179 },
        { "ntsc", 2, 30, 119 },
    };
    std::string connected;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.disc) + " title " + std::to_string(c.title) + " frame " + std::to_string(c.frame));
        if (connected != c.disc) {
            connect(disc(c.disc));
            connected = c.disc;
        }
        engine.SetDeinterlace(true);
        const auto frame = frameAt(c.title, c.fps, c.frame);
        ASSERT_TRUE(frame);
        const auto code = codeOf(*frame);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.frame);
        EXPECT_EQ(code->title, c.title);
        EXPECT_EQ(frame->frameIndex, c.frame);
        // Held while paused: the picture after the target, already decoded as the target's
        // successor, must not follow it to the screen.
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(engine.CurrentFrame(), frame);

        // Switched off while paused, the same seek shows the very same pixels.
        engine.SetDeinterlace(false);
        const auto plain = frameAt(c.title, c.fps, c.frame);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->frameIndex, c.frame);
        EXPECT_TRUE(plain->pixels == frame->pixels);
    }
}

TEST_F(DeinterlaceEngineTest, PicturesMoveInOrderForwardsAndBackwards)
{
    connect(disc("pal"));
    engine.SetDeinterlace(true);
    ASSERT_TRUE(frameAt(1, 25, 128));
    engine.Run();
    const auto forwards = recordFrames(1500ms);
    ASSERT_GE(forwards.size(), 20u);
    // The paused picture, or its successor when that came before the first look (busy machine).
    EXPECT_GE(forwards.front(), 128);
    EXPECT_LE(forwards.front(), 129);
    for (size_t i = 1; i < forwards.size(); ++i)
        EXPECT_GT(forwards[i], forwards[i - 1]) << "at step " << i;

    engine.Pause();
    ASSERT_TRUE(frameAt(2, 25, 130));
    engine.DVDPlayAdvanced(false, 0.5);
    engine.Run();
    // Backwards every picture comes, newest first, across the chunks' flushes: a picture lost
    // at each chunk's end would skip one every ten frames. A busy machine may drop one late
    // picture.
    const auto backwards = recordFrames(2500ms);
    ASSERT_GE(backwards.size(), 25u);
    EXPECT_GE(backwards.front(), 129);
    EXPECT_LE(backwards.front(), 130);
    int skipped = 0;
    for (size_t i = 1; i < backwards.size(); ++i) {
        ASSERT_LT(backwards[i], backwards[i - 1]) << "at step " << i;
        skipped += backwards[i - 1] - backwards[i] - 1;
    }
    EXPECT_LE(skipped, 1);
}

TEST_F(DeinterlaceEngineTest, SwitchingOnAndOffWhilePlayingKeepsThePicturesFlowing)
{
    connect(disc("pal"));
    ASSERT_TRUE(frameAt(1, 25, 10));
    engine.Run();
    bool on = false;
    const auto frames = recordFrames(2500ms, [&](int tick) {
        // About every 0.1 s, whatever the picture in the deinterlacer.
        if (tick % 97 == 0) {
            on = !on;
            engine.SetDeinterlace(on);
            EXPECT_EQ(engine.Deinterlace(), on);
        }
    });
    // 2.5 s is some 60 frames; a busy machine may drop a few, but the flow never stops.
    ASSERT_GE(frames.size(), 30u);
    EXPECT_GE(frames.back() - frames.front(), 45);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i], frames[i - 1]) << "at step " << i;
}

} // namespace
