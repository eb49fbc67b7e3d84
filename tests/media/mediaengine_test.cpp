/*
 * Runs the media engine end to end on generated discs, and on missing or damaged ones, and
 * compares its answers with known numbers. Most checks share one path: a fixture's engine is
 * connected to a disc, sent to a place, paused and waited for, and then the picture on screen is
 * read. Generated pictures carry their title and frame number as a code, so a test can tell which
 * picture it got without relying on the engine's own counters. Sound is checked through a sink
 * that records what it is given. A watchdog thread, installed before the tests start, watches the
 * start time of the running test and ends the process if one hangs.
 */
#include "mediaengine.h"
#include "opticaldrives.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "enginetesting.h"
#include "framecode.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{
using enginetesting::codeOf;
using enginetesting::disc;

namespace fs = std::filesystem;

/// A hang must fail the run, not stall it: any single test that outlives a minute aborts.
class HangWatchdog : public ::testing::EmptyTestEventListener
{
public:
    // The thread starts in the constructor's body, after the default values of both atomics are in
    // place, so its first look finds no test running.
    HangWatchdog()
    {
        m_thread = std::thread([this] {
            while (!m_quit) {
                std::this_thread::sleep_for(200ms);
                const auto started = m_started.load();
                // Zero means that no test is running, so time spent between tests does not count.
                if (started != 0
                    && std::chrono::steady_clock::now().time_since_epoch().count() - started
                        > std::chrono::duration_cast<std::chrono::steady_clock::duration>(60s).count()) {
                    std::fprintf(stderr, "test hangs: aborting\n");
                    // A stuck test cannot be unwound from another thread, so the whole process
                    // ends, and the tests after it do not run.
                    std::abort();
                }
            }
        });
    }
    // The thread sees the flag after its current sleep, so the join takes about 200 ms at most.
    // Destroying a thread that was not joined would terminate the program.
    ~HangWatchdog() override
    {
        m_quit = true;
        m_thread.join();
    }
    void OnTestStart(const ::testing::TestInfo &) override
    {
        // The steady clock does not jump when the system time is set, which could otherwise abort
        // a healthy test. Its raw tick count fits an atomic integer.
        m_started = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    void OnTestEnd(const ::testing::TestInfo &) override { m_started = 0; }

private:
    std::atomic<bool> m_quit { false };
    std::atomic<std::chrono::steady_clock::rep> m_started { 0 };
    std::thread m_thread;
};

// The initializer runs during static initialization, before any test. The listener list takes
// ownership of the watchdog, so nothing here deletes it.
[[maybe_unused]] const bool watchdogInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatchdog);
    return true;
}();

/// A scratch folder removed with the fixture.
class ScratchDir
{
public:
    // The process id keeps test programs running at the same time apart, and the counter separates
    // several folders within one process.
    ScratchDir()
        : m_path(fs::temp_directory_path()
            / ("stillmark-media-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
    {
        fs::create_directories(m_path);
    }
    ~ScratchDir() { fs::remove_all(m_path); }
    const fs::path &path() const { return m_path; }

private:
    static inline int s_next = 0;
    fs::path m_path;
};

// GoogleTest builds a new fixture for each test, so every test begins with an engine that has no
// graph and no settings left by another.
class MediaEngineTest : public ::testing::Test
{
protected:
    // May be called again on a connected engine, as the seek test does when its cases move to
    // another disc.
    void connect(const std::string &path)
    {
        engine.SetDVDInputPath(path);
        engine.SetRenderVideo(true);
        engine.SetRenderAudio(true);
        engine.Connect();
    }

    /// Seeks while paused and returns the frame the screen then shows.
    std::shared_ptr<const VideoFrame> frameAt(int title, int h, int m, int s, int f)
    {
        // A refused seek and one that does not finish within ten seconds both come back as null,
        // so callers assert the pointer before they read the frame.
        if (!engine.DVDPlayAt(title, h, m, s, f))
            return nullptr;
        engine.Pause();
        if (!engine.WaitForSeek(10s))
            return nullptr;
        return engine.CurrentFrame();
    }

    MediaEngine engine;
};

// Starts and lengths are in frames: title 1 of the PAL disc has 250 frames, 10 s at 25 a second,
// with chapters at 0, 4 and 8 s. The folder and the image of that disc must give the same numbers.
TEST(DiscInfoTest, ReadsTitlesChaptersAndLengthsOfGeneratedDiscs)
{
    struct Case
    {
        std::string disc;
        int fps;
        std::vector<std::vector<int64_t>> chapterStarts;
        std::vector<int64_t> lengths;
    };
    const Case cases[] = {
        { "pal", 25, { { 0, 100, 200 }, { 0, 50, 100, 150 }, { 0 } }, { 250, 200, 100 } },
        { "pal.iso", 25, { { 0, 100, 200 }, { 0, 50, 100, 150 }, { 0 } }, { 250, 200, 100 } },
        { "ntsc", 30, { { 0, 60, 120 }, { 0 } }, { 180, 120 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disc);
        std::string error;
        const auto info = ReadDiscInfo(disc(c.disc), &error);
        ASSERT_TRUE(info) << error;
        // Asserted, not just expected, because the loop below indexes the titles by the expected
        // count.
        ASSERT_EQ(info->titles.size(), c.lengths.size());
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(info->titles[i].framesPerSecond, c.fps);
            EXPECT_EQ(info->titles[i].chapterStarts, c.chapterStarts[i]);
            EXPECT_EQ(info->titles[i].lengthFrames, c.lengths[i]);
        }
    }
}

TEST(DiscInfoTest, TimeTextHasTwoDigitFieldsJoinedByColonAndBlank)
{
    EXPECT_EQ(FormatTimeText(0, 25), "00: 00: 00: 00");
    // 1 h 5 min 9 s is 3909 s, times 25 plus 12 frames; the remainder after whole seconds fills
    // the last field.
    EXPECT_EQ(FormatTimeText(((3600 + 5 * 60 + 9) * 25) + 12, 25), "01: 05: 09: 12");
    EXPECT_EQ(FormatTimeText(180, 30), "00: 00: 06: 00");
    // Hours past 99 widen the field instead of wrapping.
    EXPECT_EQ(FormatTimeText(int64_t(100) * 3600 * 25, 25), "100: 00: 00: 00");
}

// Without a graph even an unknown property gives an empty text; "Invalid Property" is the answer
// only once a graph exists.
TEST_F(MediaEngineTest, WithoutGraphEveryOperationIsHarmlessAndPropertiesAreEmpty)
{
    EXPECT_FALSE(engine.GetGraphCreated());
    for (const char *prop : { "Title", "Chapter", "NumOfTitles", "NumOfChapters", "Time", "TotalTitleTime", "Bogus" })
        EXPECT_EQ(engine.DVDGetProperty(prop, "1"), "") << prop;
    engine.Run();
    engine.Pause();
    engine.Stop();
    engine.Disconnect();
    EXPECT_FALSE(engine.DVDPlayAt(1, 1));
    EXPECT_FALSE(engine.DVDPlayAt(1, 0, 0, 1, 0));
    EXPECT_EQ(engine.State(), GraphState::Stopped);
    // The odd starting values here and below show that a call with nothing to report leaves the
    // caller's variables alone, where a zero could have been written by the call.
    int event = -7;
    EXPECT_FALSE(engine.GetEventCode(event));
    EXPECT_EQ(event, -7);
    int width = 11, height = 13;
    engine.GetVideoRenderNativeSize(width, height);
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 13);
    VideoFrame picture;
    picture.width = 2;
    picture.height = 1;
    picture.stride = 8;
    picture.pixels = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const VideoFrame before = picture;
    engine.GetSample(picture, false);
    engine.GetSample(picture, true);
    EXPECT_EQ(picture.pixels, before.pixels);
    EXPECT_EQ(picture.width, 2);
}

TEST_F(MediaEngineTest, BadInputPathsGiveAGraphWithZeroTimesAndNoCrash)
{
    ScratchDir notADvd;
    std::ofstream(notADvd.path() / "readme.txt") << "not a disc";

    // Both the navigation file and its backup are cut to 100 bytes, so no whole copy of that title
    // set is left.
    ScratchDir truncatedIfo;
    fs::copy(disc("pal"), truncatedIfo.path(), fs::copy_options::recursive);
    for (const char *name : { "VIDEO_TS/VTS_01_0.IFO", "VIDEO_TS/VTS_01_0.BUP" })
        fs::resize_file(truncatedIfo.path() / name, 100);

    const std::pair<std::string, DiscStatus> cases[] = { { "/nonexistent/stillmark/disc", DiscStatus::NotFound },
        { notADvd.path().string(), DiscStatus::NotFound }, { truncatedIfo.path().string(), DiscStatus::Damaged } };
    for (const auto &[path, status] : cases) {
        SCOPED_TRACE(path);
        connect(path);
        // The graph exists even though no disc was opened, so the properties answer with zeros
        // instead of empty texts, and Run still changes the state.
        EXPECT_TRUE(engine.GetGraphCreated());
        EXPECT_EQ(engine.DiscOpened(), status);
        EXPECT_EQ(engine.ResolvedInputPath(), path);
        EXPECT_EQ(engine.DVDGetProperty("Title", ""), "0");
        EXPECT_EQ(engine.DVDGetProperty("numoftitles", ""), "0");
        EXPECT_EQ(engine.DVDGetProperty("NumOfChapters", "1"), "0");
        // The chapter count needs a title in the second argument. "1" names a title this disc
        // lacks and gives 0; an empty text is an invalid request.
        EXPECT_EQ(engine.DVDGetProperty("NumOfChapters", ""), "Invalid Property");
        EXPECT_EQ(engine.DVDGetProperty("Time", ""), "00: 00: 00: 00");
        EXPECT_EQ(engine.DVDGetProperty("TotalTitleTime", ""), "00: 00: 00: 00");
        EXPECT_EQ(engine.DVDGetProperty("Volume", ""), "Invalid Property");
        engine.Run();
        EXPECT_EQ(engine.State(), GraphState::Running);
        EXPECT_FALSE(engine.DVDPlayAt(1, 1));
        int width = 0, height = 0;
        engine.GetVideoRenderNativeSize(width, height);
        EXPECT_EQ(width, 0);
        engine.Stop();
        engine.Disconnect();
        EXPECT_FALSE(engine.GetGraphCreated());
    }
}

TEST_F(MediaEngineTest, PropertiesFollowTheDisc)
{
    connect(disc("pal"));
    ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    EXPECT_EQ(engine.DVDGetProperty("NumOfTitles", ""), "3");
    // Titles 4 and 0 do not exist and count 0 chapters, while a text that is no number gives the
    // count of title 1. The capitals in the query show that case does not matter in property
    // names.
    const std::pair<std::string, std::string> chapterCases[] = { { "1", "3" }, { "2", "4" }, { "3", "1" }, { "x", "3" },
        { "4", "0" }, { "0", "0" }, { "", "Invalid Property" } };
    for (const auto &[sub, expected] : chapterCases)
        EXPECT_EQ(engine.DVDGetProperty("NUMOFCHAPTERS", sub), expected) << sub;
    EXPECT_EQ(engine.DVDGetProperty("Unknown", ""), "Invalid Property");

    // 5 s and 3 frames is frame 128, between the starts of chapter 3 (100) and chapter 4 (150) of
    // title 2. Its 200 frames make the total of 8 s.
    const auto frame = frameAt(2, 0, 0, 5, 3);
    ASSERT_TRUE(frame);
    EXPECT_EQ(engine.DVDGetProperty("title", ""), "2");
    EXPECT_EQ(engine.DVDGetProperty("Chapter", ""), "3");
    EXPECT_EQ(engine.DVDGetProperty("Time", ""), "00: 00: 05: 03");
    EXPECT_EQ(engine.DVDGetProperty("TotalTitleTime", ""), "00: 00: 08: 00");
    int width = 0, height = 0;
    engine.GetVideoRenderNativeSize(width, height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);
}

// The expected frame is seconds times the nominal rate plus frames: 6 * 25 + 13 = 163 on PAL, 5 *
// 30 + 29 = 179 on NTSC. The cases include the first and last frame of title 1.
TEST_F(MediaEngineTest, SeekByTimeShowsExactlyTheFrameAtThatTime)
{
    struct Case
    {
        std::string disc;
        int title, h, m, s, f;
        int expectedFrame;
    };
    // NTSC counts 30 nominal frames a second, as the disc's own times do.
    const Case cases[] = {
        { "pal", 1, 0, 0, 0, 0, 0 },
        { "pal", 1, 0, 0, 3, 0, 75 },
        { "pal", 1, 0, 0, 4, 0, 100 },
        { "pal", 1, 0, 0, 9, 24, 249 },
        { "pal", 2, 0, 0, 7, 0, 175 },
        { "pal", 3, 0, 0, 1, 7, 32 },
        { "pal.iso", 1, 0, 0, 6, 13, 163 },
        { "ntsc", 1, 0, 0, 2, 0, 60 },
        { "ntsc", 1, 0, 0, 5, 0, 150 },
        { "ntsc", 1, 0, 0, 5, 29, 179 },
        { "ntsc", 2, 0, 0, 3, 1, 91 },
    };
    std::string connected;
    for (const Case &c : cases) {
        SCOPED_TRACE(
            c.disc + " title " + std::to_string(c.title) + " at " + std::to_string(c.s) + "s+" + std::to_string(c.f));
        // Cases are grouped by disc, so the engine reconnects only when the disc changes and the
        // other seeks follow one another in the same graph.
        if (connected != c.disc) {
            connect(disc(c.disc));
            connected = c.disc;
        }
        const auto frame = frameAt(c.title, c.h, c.m, c.s, c.f);
        ASSERT_TRUE(frame);
        // Read from the pixels, so a wrong picture with the right frameIndex still fails.
        const auto code = codeOf(*frame);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.expectedFrame);
        EXPECT_EQ(code->title, c.title);
        EXPECT_EQ(frame->frameIndex, c.expectedFrame);
        EXPECT_EQ(frame->pixels[3], 255) << "the fourth byte must be opaque for a 0xffRRGGBB image";
        VideoFrame sample;
        engine.GetSample(sample, false);
        EXPECT_EQ(sample.serial, frame->serial);
        EXPECT_EQ(sample.pixels, frame->pixels);
    }
}

// 97 and 250 have no common factor, so the 60 targets are all different: 3, 100, 197, 44 and so
// on, jumping both forward and back.
TEST_F(MediaEngineTest, ManySeeksWhilePausedEachHoldTheirTargetFrame)
{
    connect(disc("pal"));
    for (int i = 0; i < 60; ++i) {
        // A fixed stride visits frames all over the title, GOP starts and B-frames alike.
        const int target = (i * 97 + 3) % 250;
        SCOPED_TRACE("frame " + std::to_string(target));
        const auto frame = frameAt(1, 0, 0, target / 25, target % 25);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->frameIndex, target);
        if (i % 10 == 0)
            std::this_thread::sleep_for(50ms);
        // Fetched anew after the pause above, so a late picture that replaced the target would be
        // caught.
        const auto held = engine.CurrentFrame();
        const auto code = codeOf(*held);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, target);
    }
}

TEST_F(MediaEngineTest, ChapterPlayStartsAtTheChapterAndOutOfRangeRequestsAreRefused)
{
    connect(disc("pal"));
    ASSERT_TRUE(frameAt(1, 0, 0, 2, 0));
    const auto before = engine.CurrentFrame();
    EXPECT_FALSE(engine.DVDPlayAt(1, 4));
    EXPECT_FALSE(engine.DVDPlayAt(4, 1));
    EXPECT_FALSE(engine.DVDPlayAt(0, 1));
    // Title 3 has 100 frames, so 4 s would be frame 100, one past the last. The next line asks the
    // same of title 1, where 10 s is frame 250.
    EXPECT_FALSE(engine.DVDPlayAt(3, 0, 0, 4, 0));
    EXPECT_FALSE(engine.DVDPlayAt(1, 0, 0, 10, 0));
    // Cut to eight bits, 257 s would become 1 s, a valid time in this title; the refusal shows
    // that the full number is checked.
    EXPECT_FALSE(engine.DVDPlayAt(1, 0, 0, 256 + 1, 0));
    EXPECT_FALSE(engine.DVDPlayAt(1, 0, -1, 1, 0));
    EXPECT_FALSE(engine.DVDPlayAt(1, 1, 0, 0, 0));
    std::this_thread::sleep_for(100ms);
    // This compares pointers: the refused requests must leave the very same picture in place, not
    // an equal one decoded again.
    EXPECT_EQ(engine.CurrentFrame(), before);

    ASSERT_TRUE(engine.DVDPlayAt(2, 3));
    // The jump is reported at once, before its first picture arrives.
    EXPECT_EQ(engine.DVDGetProperty("Title", ""), "2");
    EXPECT_EQ(engine.DVDGetProperty("TotalTitleTime", ""), "00: 00: 08: 00");
    EXPECT_EQ(engine.DVDGetProperty("Chapter", ""), "3");
    // Waits up to two seconds for a different picture object, the sign that the jump has reached
    // the screen.
    for (int i = 0; i < 200 && engine.CurrentFrame() == before; ++i)
        std::this_thread::sleep_for(10ms);
    const auto frame = engine.CurrentFrame();
    ASSERT_NE(frame, before);
    const auto code = codeOf(*frame);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->title, 2);
    EXPECT_EQ(code->frame, 100);
    EXPECT_EQ(engine.DVDGetProperty("Chapter", ""), "3");
}

TEST_F(MediaEngineTest, RunPlaysAtTheDiscRatePauseHoldsAndTheWakeupCallbackFires)
{
    // Atomic because the callback may come from a thread other than the test's.
    std::atomic<int> wakeups { 0 };
    engine.SetWakeupCallback([&] { ++wakeups; });
    connect(disc("pal"));
    engine.Run();
    EXPECT_EQ(engine.State(), GraphState::Running);
    for (int i = 0; i < 300 && !engine.CurrentFrame(); ++i)
        std::this_thread::sleep_for(10ms);
    const auto first = engine.CurrentFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(engine.DVDGetProperty("Title", ""), "1");
    std::this_thread::sleep_for(1s);
    const auto later = engine.CurrentFrame();
    const auto firstCode = codeOf(*first);
    const auto laterCode = codeOf(*later);
    ASSERT_TRUE(firstCode && laterCode);
    // One second of PAL is 25 frames; allow for scheduling on a busy machine.
    EXPECT_GE(laterCode->frame - firstCode->frame, 20);
    EXPECT_LE(laterCode->frame - firstCode->frame, 30);
    EXPECT_GT(wakeups.load(), 10);

    engine.Pause();
    EXPECT_EQ(engine.State(), GraphState::Paused);
    // The frame on screen at the moment of the pause is the one that stays.
    const auto paused = engine.CurrentFrame();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(engine.CurrentFrame(), paused);
    engine.Run();
    std::this_thread::sleep_for(300ms);
    // Serials grow from picture to picture, so a larger one shows that playback went on after the
    // pause.
    EXPECT_GT(engine.CurrentFrame()->serial, paused->serial);
    engine.Stop();
    EXPECT_EQ(engine.State(), GraphState::Stopped);
    engine.Disconnect();
    EXPECT_FALSE(engine.GetGraphCreated());
    EXPECT_FALSE(engine.CurrentFrame());
}

/// Records what the engine plays, keeping time like the silent sink.
class RecordingSink : public AudioSink
{
public:
    // The recorded fields share one mutex, since the engine may write while the test reads. Time
    // comes from the wrapped silent sink, which needs the same calls in the same order to report
    // how much has been played.
    bool open(int rate, int channels) override
    {
        std::lock_guard lock(mutex);
        openedRate = rate;
        openedChannels = channels;
        return clock.open(rate, channels);
    }
    bool write(const int16_t *samples, int frames) override
    {
        std::lock_guard lock(mutex);
        framesWritten += frames;
        // A frame holds a left and a right sample, so 480 frames are 960 values. Widening to int
        // before taking the magnitude lets -32768 count as 32768.
        for (int i = 0; i < frames * 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        return clock.write(samples, frames);
    }
    double playedSeconds() const override { return clock.playedSeconds(); }
    void pause() override { clock.pause(); }
    void resume() override { clock.resume(); }
    void reset() override { clock.reset(); }
    void close() override { clock.close(); }

    std::mutex mutex;
    int openedRate = 0;
    int openedChannels = 0;
    int64_t framesWritten = 0;
    int peak = 0;

private:
    NullAudioSink clock;
};

TEST_F(MediaEngineTest, SoundOfTheDiscReachesTheSinkAsStereo16Bit)
{
    // The test shares ownership of the sink, so the record can still be read after the engine has
    // disconnected.
    auto sink = std::make_shared<RecordingSink>();
    engine.SetAudioSink(sink);
    connect(disc("pal"));
    engine.Run();
    std::this_thread::sleep_for(1500ms);
    engine.Stop();
    engine.Disconnect();
    std::lock_guard lock(sink->mutex);
    EXPECT_EQ(sink->openedRate, 48000);
    EXPECT_EQ(sink->openedChannels, 2);
    // The pipeline reads ahead a little; well over half a second of sound must have arrived.
    EXPECT_GT(sink->framesWritten, 24000);
    EXPECT_GT(sink->peak, 1000) << "the title's tone is audible";
}

TEST_F(MediaEngineTest, EndOfDiscRaisesEventOne)
{
    connect(disc("ntsc"));
    // Starts at frame 90 of the last title's 120, so the end of the disc is about a second away.
    // Frame 119 must still be on screen when the event arrives.
    ASSERT_TRUE(engine.DVDPlayAt(2, 0, 0, 3, 0));
    engine.Run();
    ASSERT_TRUE(engine.WaitForEvent(10s));
    int event = 0;
    ASSERT_TRUE(engine.GetEventCode(event));
    EXPECT_EQ(event, EventEndOfDisc);
    const auto last = engine.CurrentFrame();
    ASSERT_TRUE(last);
    const auto code = codeOf(*last);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->title, 2);
    EXPECT_EQ(code->frame, 119);
}

TEST_F(MediaEngineTest, ResampledSampleKeepsTheCallersSizeWithoutSmoothing)
{
    connect(disc("pal"));
    const auto frame = frameAt(1, 0, 0, 1, 0);
    ASSERT_TRUE(frame);
    VideoFrame sample;
    // Half of 720 by 576 in each direction. The caller sets the size beforehand, and the true
    // argument asks for the picture to be fitted to it.
    sample.width = 360;
    sample.height = 288;
    engine.GetSample(sample, true);
    ASSERT_EQ(sample.width, 360);
    ASSERT_EQ(sample.height, 288);
    ASSERT_EQ(sample.pixels.size(), size_t(360 * 288 * 4));
    // Nearest neighbour: every pixel is a copy of a source pixel two columns and rows apart.
    for (int y : { 0, 100, 287 })
        for (int x : { 0, 123, 359 })
            EXPECT_EQ(0,
                std::memcmp(&sample.pixels[size_t(y * sample.stride + x * 4)],
                    &frame->pixels[size_t(2 * y * frame->stride + 2 * x * 4)], 4));
    const auto code = codeOf(sample);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->frame, 25);
}

TEST_F(MediaEngineTest, CorruptedVobPlaysWithoutCrashOrHang)
{
    ScratchDir copy;
    fs::copy(disc("pal"), copy.path(), fs::copy_options::recursive);
    const fs::path vob = copy.path() / "VIDEO_TS" / "VTS_01_1.VOB";
    {
        // The inner block closes the stream, which flushes the damage to the file before the
        // engine opens it.
        std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
        // A fixed seed makes the same junk on each run, so a failure can be repeated.
        uint32_t seed = 12345;
        const auto size = fs::file_size(vob);
        // Scribble over whole packs, headers and NAV packets included.
        for (uint64_t offset = 2048 * 3; offset + 2048 < size; offset += 2048 * 7) {
            // Every seventh pack from the fourth on is overwritten. The navigation files stay
            // whole, so the disc still opens.
            std::vector<char> junk(2048);
            for (char &c : junk) {
                seed = seed * 1103515245 + 12345;
                c = char(seed >> 16);
            }
            file.seekp(std::streamoff(offset));
            file.write(junk.data(), std::streamsize(junk.size()));
        }
    }
    connect(copy.path().string());
    ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    engine.SetPaced(false);
    engine.Run();
    // The results of the seeks and waits are ignored because the damage may hit their targets.
    // What counts is that each wait is bounded and that Disconnect returns within two seconds.
    engine.DVDPlayAt(1, 0, 0, 4, 0);
    engine.WaitForSeek(5s);
    engine.DVDPlayAt(2, 1);
    engine.WaitForEvent(5s);
    engine.Stop();
    const auto started = std::chrono::steady_clock::now();
    engine.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

// A machine without a drive gives an empty list and passes.
TEST(OpticalDrivesTest, ListingDrivesNeverFailsAndGivesDeviceNodes)
{
    for (const OpticalDrive &drive : ListOpticalDrives()) {
        // rfind from position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(drive.device.rfind("/dev/", 0), 0u);
        EXPECT_FALSE(drive.root().empty());
    }
}

} // namespace
