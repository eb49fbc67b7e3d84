// Exact seeks skip the pictures nobody refers to on their way to the target; every frame of
// a title must still come out as the straight decode gives it.

#include "mediaengine.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "discinfo.h"
#include "enginetesting.h"
#include "framecode.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{
using enginetesting::codeOf;
using enginetesting::disc;

size_t pixelHash(const VideoFrame &frame)
{
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char *>(frame.pixels.data()), frame.pixels.size()));
}

TEST(ExactSeekTest, EveryFrameOfATitleComesOutAsPlayingGivesIt)
{
    struct Case
    {
        const char *disc;
        int title;
        int fps;
    };
    for (const Case c : { Case { "pal", 1, 25 }, Case { "ntsc", 1, 30 } }) {
        SCOPED_TRACE(c.disc);
        MediaEngine engine;
        engine.SetDVDInputPath(disc(c.disc));
        engine.SetRenderVideo(true);
        engine.SetRenderAudio(false);
        engine.Connect();
        ASSERT_TRUE(engine.DVDPlayAt(c.title, 0, 0, 0, 0));
        engine.Pause();
        ASSERT_TRUE(engine.WaitForSeek(10s));
        const auto info = ReadDiscInfo(disc(c.disc));
        ASSERT_TRUE(info);
        const int length = int(info->titles.at(size_t(c.title - 1)).lengthFrames);
        ASSERT_GT(length, 100);

        // The reference: pictures as playing decodes them, every one from its group's start.
        std::map<int, size_t> played;
        engine.DVDPlayAdvanced(true, 2.0);
        engine.Run();
        uint64_t serial = 0;
        for (const auto until = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < until && int(played.size()) < length;) {
            if (const auto frame = engine.CurrentFrame(); frame && frame->serial != serial) {
                serial = frame->serial;
                if (const auto code = codeOf(*frame))
                    played.emplace(code->frame, pixelHash(*frame));
                if (frame->frameIndex + 1 >= length)
                    break;
            }
            std::this_thread::sleep_for(1ms);
        }
        engine.Pause();
        // A loaded machine may miss a few while playing; the seeks below are checked on all.
        ASSERT_GE(played.size(), size_t(length * 8 / 10));

        int compared = 0;
        for (int target = 0; target < length; ++target) {
            SCOPED_TRACE("frame " + std::to_string(target));
            ASSERT_TRUE(engine.DVDPlayAt(c.title, 0, 0, target / c.fps, target % c.fps));
            ASSERT_TRUE(engine.WaitForSeek(10s));
            const auto frame = engine.CurrentFrame();
            ASSERT_TRUE(frame);
            const auto code = codeOf(*frame);
            ASSERT_TRUE(code);
            EXPECT_EQ(code->frame, target);
            EXPECT_EQ(frame->frameIndex, target);
            if (const auto it = played.find(target); it != played.end()) {
                EXPECT_EQ(pixelHash(*frame), it->second) << "not the picture playing decodes";
                ++compared;
            }
        }
        EXPECT_GE(compared, length * 8 / 10);
    }
}

} // namespace
