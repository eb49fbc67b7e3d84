/*
 * Drives a QtAudioSink through opening, writing, pausing, resetting and closing. Two tests look
 * for a sound output first and skip on the wrong kind of machine, so a run covers either the path
 * without a device or real playback, while the format and volume checks run everywhere. Those two
 * tests keep the sink's whole life inside a plain std::thread and join it before they return.
 */
#include "playback/qtaudiosink.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

using namespace std::chrono_literals;

namespace
{

// Samples are interleaved: channel c of frame i sits at i * channels + c, and all channels carry
// the same value. A step of 0.0626 radians repeats about every 100 frames, and the peak of 8000
// stays well within int16_t.
std::vector<int16_t> tone(int frames, int channels)
{
    std::vector<int16_t> samples(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i) * channels + c] = int16_t(8000 * std::sin(i * 0.0626));
    return samples;
}

class QtAudioSinkTest : public ::testing::Test
{
protected:
    static bool hasOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }
};

TEST_F(QtAudioSinkTest, RefusesFormatsItCannotPlay)
{
    QtAudioSink sink;
    EXPECT_FALSE(sink.open(0, 2));
    EXPECT_FALSE(sink.open(48000, 0));
    EXPECT_FALSE(sink.open(48000, 9));
    EXPECT_FALSE(sink.write(tone(10, 2).data(), 10));
}

TEST_F(QtAudioSinkTest, WithoutAnOutputEveryCallIsSafeFromAThreadWithoutEventLoop)
{
    if (hasOutput())
        GTEST_SKIP() << "this machine has a sound output";
    // The engine drives the sink from a plain thread; nothing here may hang or need Qt's loop.
    std::thread engine([] {
        QtAudioSink sink;
        EXPECT_FALSE(sink.open(48000, 2));
        const auto samples = tone(4800, 2);
        EXPECT_FALSE(sink.write(samples.data(), 4800));
        EXPECT_EQ(sink.playedSeconds(), 0.0);
        sink.pause();
        sink.resume();
        sink.reset();
        sink.setMuted(true);
        sink.setVolume(0.5);
        EXPECT_EQ(sink.playedSeconds(), 0.0);
        sink.close();
        sink.close();
        EXPECT_FALSE(sink.open(44100, 6));
        EXPECT_FALSE(sink.write(samples.data(), 10));
    });
    engine.join();
}

TEST_F(QtAudioSinkTest, MuteAndVolumeAreKeptWithoutADevice)
{
    QtAudioSink sink;
    sink.setMuted(true);
    // Volumes outside 0.0 to 1.0 are clamped, not refused: 3.0 reads back as 1.0 and -1.0 as 0.0.
    sink.setVolume(3.0);
    EXPECT_TRUE(sink.isMuted());
    EXPECT_EQ(sink.volume(), 1.0);
    sink.setVolume(-1.0);
    EXPECT_EQ(sink.volume(), 0.0);
}

// Runs only where a sound output exists (a desktop, or a private sound server).
TEST_F(QtAudioSinkTest, WithAnOutputThePositionFollowsTheSoundPausesAndRestarts)
{
    if (!hasOutput())
        GTEST_SKIP() << "this machine has no sound output";
    std::thread engine([] {
        QtAudioSink sink;
        // A failed ASSERT returns only from the lambda, so the sink is still destroyed on this
        // thread and join is still reached.
        ASSERT_TRUE(sink.open(48000, 2));
        sink.setMuted(true);
        const auto chunk = tone(1536, 2);
        double last = 0.0;
        // 1.28 s of sound; the ring is far smaller, so writing paces itself to the device.
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(sink.write(chunk.data(), 1536));
            const double now = sink.playedSeconds();
            EXPECT_GE(now, last);
            last = now;
        }
        EXPECT_GT(last, 0.5);
        // Sound that is written but still queued must not count as played, so the position stays
        // below the total.
        EXPECT_LT(last, 1.28);

        sink.pause();
        const double held = sink.playedSeconds();
        std::this_thread::sleep_for(150ms);
        EXPECT_EQ(sink.playedSeconds(), held);
        sink.resume();

        sink.reset();
        EXPECT_EQ(sink.playedSeconds(), 0.0);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(sink.write(chunk.data(), 1536));
        EXPECT_GT(sink.playedSeconds(), 0.2);
        // 30 chunks of 1536 frames are 46080 frames, or 0.96 s at 48000.
        EXPECT_LT(sink.playedSeconds(), 0.96);
        sink.close();
        EXPECT_FALSE(sink.write(chunk.data(), 1536));
    });
    engine.join();
}

} // namespace
