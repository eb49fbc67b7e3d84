// Sound tracks, subtitle streams and angles of a title, on the generated "langs" disc: title 1
// speaks English (440 Hz) and German (660 Hz), has an English subtitle (a white box low in the
// picture) and a German one (a yellow box in the middle), and two angles (angle 2's frames carry title
// code 12); title 2 has one French sound track and nothing else.

#include "mediaengine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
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

// This is the title number painted into the picture, not the one the engine reports: in angle 2
// the engine is still in title 1.
constexpr int AngleTwoCode = 12;

// Polls every 5 ms, so a condition may run many times and can miss a state shorter than that. Some
// callers use this to collect frames while they wait.
template<typename Condition> bool waitFor(Condition condition, std::chrono::milliseconds timeout = 15s)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look after the deadline counts a condition that came true during the final sleep.
    return condition();
}

using enginetesting::Colour;
using enginetesting::pixelAt;

/// The English subtitle: a near-white box around (360, 476).
bool englishSubtitle(const VideoFrame &frame)
{
    const Colour c = pixelAt(frame, 360, 476);
    return c.r > 215 && c.g > 215 && c.b > 215;
}

/// The German subtitle: a yellow box around (360, 256), between the frame code and its digits.
bool germanSubtitle(const VideoFrame &frame)
{
    const Colour c = pixelAt(frame, 360, 256);
    // The low limit on blue is what tells this yellow from the white of the other subtitle.
    return c.r > 200 && c.g > 170 && c.b < 90;
}

/// Records the pitch of every piece of sound the engine writes, in the order written.
class ToneSink : public AudioSink
{
public:
    bool open(int rate, int channels) override
    {
        m_rate = rate;
        return m_clock.open(rate, channels);
    }
    bool write(const int16_t *samples, int frames) override
    {
        // Swings of the left channel from well below zero to well above it and back: two
        // per period. The noise of near silence (a decoder's first frame) makes none.
        constexpr int Swing = 500;
        // A crossing is counted only when the signal moves from one side to the other. Samples
        // between -500 and 500 keep the previous side, and the first side reached counts as none
        // because `side` starts at 0.
        int crossings = 0;
        int side = 0;
        for (int i = 0; i < frames; ++i) {
            // Samples are interleaved in pairs, so index 2 * i is the left channel; this holds for
            // two-channel sound only.
            const int sample = samples[2 * i];
            const int now = sample > Swing ? 1 : sample < -Swing ? -1 : side;
            crossings += side != 0 && now != side;
            side = now;
        }
        {
            std::lock_guard lock(m_mutex);
            // Two crossings make a period: 22 crossings in 1200 frames at 48000 Hz give 11 * 48000
            // / 1200 = 440 Hz. One crossing missed at the edge of such a piece shifts the result
            // by 20 Hz, which toneOf absorbs. Pieces without a crossing are not recorded.
            if (frames > 0 && m_rate > 0 && crossings > 0)
                m_pitches.push_back(crossings / 2.0 * m_rate / frames);
        }
        // The inner sink keeps the playing time that playedSeconds reports. It is called after the
        // lock is released, so a slow write cannot hold up pitches().
        return m_clock.write(samples, frames);
    }
    double playedSeconds() const override { return m_clock.playedSeconds(); }
    void pause() override { m_clock.pause(); }
    void resume() override { m_clock.resume(); }
    void reset() override { m_clock.reset(); }
    void close() override { m_clock.close(); }

    // Returns a copy, so a test can walk through it while the engine goes on appending.
    std::vector<double> pitches() const
    {
        std::lock_guard lock(m_mutex);
        return m_pitches;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<double> m_pitches;
    int m_rate = 0;
    NullAudioSink m_clock;
};

/// The tone a piece of sound carries, to the nearest of the disc's: 440, 550 or 660 Hz.
int toneOf(double pitch)
{
    // The borders lie halfway, at 495 and 605 Hz, and a tie goes to the lower tone. There is no
    // "unknown" result: every pitch is given one of the three.
    int nearest = 440;
    for (int tone : { 550, 660 }) {
        if (std::abs(pitch - tone) < std::abs(pitch - nearest))
            nearest = tone;
    }
    return nearest;
}

class TitleStreamsTest : public ::testing::Test
{
protected:
    // Not part of SetUp, because some tests must set a sound sink or language preferences on the
    // engine before it connects.
    void connect()
    {
        engine.SetDVDInputPath(disc("langs"));
        engine.Connect();
        ASSERT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    }

    // Reads the code from the pixels, so it proves which picture is shown independently of the
    // engine's own counters. `title` is the painted number, so angle 2 is asked for with
    // AngleTwoCode.
    bool showsCode(int title, int64_t frame)
    {
        return waitFor([&] {
            const auto shown = engine.CurrentFrame();
            const auto code = shown ? codeOf(*shown) : std::nullopt;
            return code && code->title == title && code->frame == frame;
        });
    }

    /// Plays title 1 from its start, both subtitles read, and pauses on a frame after `frame`.
    void pauseInTitleOne(int64_t frame)
    {
        connect();
        engine.Run();
        ASSERT_TRUE(waitFor([&] {
            const auto shown = engine.CurrentFrame();
            // At least `frame` rather than exactly it, since polling may step over a single frame.
            return shown && shown->title == 1 && shown->frameIndex >= frame;
        }));
        engine.Pause();
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(engine.State(), GraphState::Paused);
    }

    MediaEngine engine;
};

TEST_F(TitleStreamsTest, ListsEachTitlesSoundSubtitlesAndAnglesWithTheLanguagesTheDiscNames)
{
    connect();
    engine.Run();
    // The title number tells when the listing belongs to the title asked for; reading it earlier
    // could return the state from before.
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 1; }));
    const TitleStreams first = engine.GetTitleStreams();
    EXPECT_EQ(first.audio, (std::vector<StreamEntry> { { 0, "en" }, { 1, "de" } }));
    EXPECT_EQ(first.audioStream, 0);
    EXPECT_EQ(first.subtitles, (std::vector<StreamEntry> { { 0, "en" }, { 1, "de" } }));
    EXPECT_EQ(first.subtitleStream, 0) << "the disc switches its first subtitle on";
    EXPECT_EQ(first.angleCount, 2);
    // Angles count from 1, while sound and subtitle streams count from 0 and use -1 for none.
    EXPECT_EQ(first.angle, 1);

    ASSERT_TRUE(engine.DVDPlayAt(2, 1));
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 2; }));
    const TitleStreams second = engine.GetTitleStreams();
    EXPECT_EQ(second.audio, (std::vector<StreamEntry> { { 0, "fr" } }));
    EXPECT_EQ(second.audioStream, 0);
    EXPECT_TRUE(second.subtitles.empty());
    EXPECT_EQ(second.subtitleStream, -1);
    EXPECT_EQ(second.angleCount, 1);
    // What the title lacks is refused.
    EXPECT_FALSE(engine.SelectAudioStream(1));
    EXPECT_FALSE(engine.SelectSubtitleStream(0));
    EXPECT_FALSE(engine.SelectAngle(2));
}

TEST(TitleStreamsWithoutDisc, ThereIsNothingToListOrChoose)
{
    // The engine is never connected, so even the first stream and the first angle, which the
    // lowest numbers stand for, are refused.
    MediaEngine engine;
    EXPECT_EQ(engine.GetTitleStreams(), TitleStreams {});
    EXPECT_FALSE(engine.SelectAudioStream(0));
    EXPECT_FALSE(engine.SelectSubtitleStream(0));
    EXPECT_FALSE(engine.SelectAngle(1));
}

TEST(LanguageNames, CommonLanguagesAreNamedInTheirOwnLanguageAndOthersKeepTheirCode)
{
    // "iw" is the older ISO 639 code for Hebrew. A code without a known name comes back unchanged,
    // and so does an empty one.
    const std::pair<const char *, const char *> cases[] = {
        { "en", "English" },
        { "de", "Deutsch" },
        { "fr", "Français" },
        { "ru", "Русский" },
        { "ar", "العربية" },
        { "iw", "עברית" },
        { "zz", "zz" },
        { "", "" },
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(LanguageName(code), name) << code;
}

TEST_F(TitleStreamsTest, AnotherSoundTrackIsHeardAtOnceAndNothingOfTheOldOneAfterIt)
{
    auto sink = std::make_shared<ToneSink>();
    // The sink is shared: the engine writes to it while the test keeps its own pointer to read the
    // pitches.
    engine.SetAudioSink(sink);
    connect();
    engine.Run();
    ASSERT_TRUE(waitFor([&] {
        const auto shown = engine.CurrentFrame();
        // Few pieces: the title lasts 4 s, and a loaded machine must still reach the switch in it.
        return shown && shown->frameIndex >= 10 && sink->pitches().size() >= 8;
    }));
    for (double pitch : sink->pitches())
        ASSERT_EQ(toneOf(pitch), 440) << "English first; heard " << pitch << " Hz";

    ASSERT_TRUE(engine.SelectAudioStream(1));
    // Taken after the switch, so that pieces recorded up to here are left out of the check below.
    const size_t before = sink->pitches().size();
    ASSERT_TRUE(waitFor([&] {
        const auto pitches = sink->pitches();
        return pitches.size() > before + 4 && toneOf(pitches.back()) == 660;
    }));
    // From the first German sound on, only German: the English read ahead is dropped.
    const auto pitches = sink->pitches();
    // English pieces still under way at the switch are allowed, but only before the first German
    // one. If 440, 440, 660, 660, 660 follow `before`, the check starts at before + 2, and a later
    // 440 would fail.
    size_t german = before;
    while (german < pitches.size() && toneOf(pitches[german]) != 660)
        ++german;
    for (size_t i = german; i < pitches.size(); ++i)
        EXPECT_EQ(toneOf(pitches[i]), 660) << "piece " << i;
    EXPECT_EQ(engine.GetTitleStreams().audioStream, 1);
    EXPECT_FALSE(engine.SelectAudioStream(2));
    EXPECT_FALSE(engine.SelectAudioStream(-1));
}

TEST_F(TitleStreamsTest, AnotherSubtitleReplacesTheOneOnThePausedPictureAndInTheSample)
{
    pauseInTitleOne(30);
    // Kept as the reference: its frame code and index must still match after the subtitle and the
    // angle change.
    const auto paused = engine.CurrentFrame();
    ASSERT_TRUE(paused);
    ASSERT_TRUE(englishSubtitle(*paused));
    ASSERT_FALSE(germanSubtitle(*paused));

    ASSERT_TRUE(engine.SelectSubtitleStream(1));
    // Both conditions are needed: the new subtitle must appear and the old one must go, without
    // playback moving on to redraw the picture.
    ASSERT_TRUE(waitFor([&] {
        const auto shown = engine.CurrentFrame();
        return shown && germanSubtitle(*shown) && !englishSubtitle(*shown);
    }));
    VideoFrame sample;
    engine.GetSample(sample, false);
    EXPECT_TRUE(germanSubtitle(sample));
    EXPECT_FALSE(englishSubtitle(sample));
    EXPECT_EQ(codeOf(sample), codeOf(*paused)) << "the same frame, only its subtitle changed";
    EXPECT_EQ(engine.State(), GraphState::Paused);
    EXPECT_EQ(engine.GetTitleStreams().subtitleStream, 1);

    // Another angle is read afresh from the frame on screen; the subtitle, which began long
    // before, stays on it.
    ASSERT_TRUE(engine.SelectAngle(2));
    EXPECT_TRUE(waitFor([&] {
        const auto shown = engine.CurrentFrame();
        const auto code = shown ? codeOf(*shown) : std::nullopt;
        return code && *code == FrameCode { int(paused->frameIndex), AngleTwoCode } && germanSubtitle(*shown);
    }));

    // Off still hides the chosen stream; the way back to English works the same.
    engine.SetSubtitlesShown(false);
    EXPECT_TRUE(waitFor([&] { return !germanSubtitle(*engine.CurrentFrame()); }));
    engine.SetSubtitlesShown(true);
    ASSERT_TRUE(engine.SelectSubtitleStream(0));
    EXPECT_TRUE(waitFor([&] {
        const auto shown = engine.CurrentFrame();
        return englishSubtitle(*shown) && !germanSubtitle(*shown);
    }));
    EXPECT_FALSE(engine.SelectSubtitleStream(2));
}

TEST_F(TitleStreamsTest, TheSecondAngleShowsItsOwnPicturesOfTheSameFramesAndKeepsTheTitlesTime)
{
    connect();
    // The last two arguments are seconds and frames: 1 s and 20 frames at 25 a second is frame 45,
    // which the Time property below writes as 00: 00: 01: 20.
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 1, 20));
    engine.Pause();
    ASSERT_TRUE(showsCode(1, 45));
    // An angle the title is not known to have is refused, so the choice waits until both are
    // listed.
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().angleCount == 2; }));

    ASSERT_TRUE(engine.SelectAngle(2));
    EXPECT_TRUE(showsCode(AngleTwoCode, 45)) << "the same frame, seen from angle 2";
    EXPECT_EQ(engine.State(), GraphState::Paused);
    // The engine's own index is checked beside the painted code, since the two come from different
    // sources and must agree.
    EXPECT_EQ(engine.CurrentFrame()->frameIndex, 45);
    EXPECT_EQ(engine.DVDGetProperty("Time", ""), "00: 00: 01: 20");
    EXPECT_EQ(engine.GetTitleStreams().angle, 2);

    // Steps and seeks stay in the angle, at the right frames.
    ASSERT_TRUE(engine.DVDStepFrame(1));
    EXPECT_TRUE(showsCode(AngleTwoCode, 46));
    // 3 s and 10 frames is frame 85; the step of -40 after it leads back to 45, so a seek and a
    // long step backwards are both tried within the angle.
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 3, 10));
    EXPECT_TRUE(showsCode(AngleTwoCode, 85));
    ASSERT_TRUE(engine.DVDStepFrame(-40));
    EXPECT_TRUE(showsCode(AngleTwoCode, 45));

    ASSERT_TRUE(engine.SelectAngle(1));
    EXPECT_TRUE(showsCode(1, 45));
    EXPECT_FALSE(engine.SelectAngle(3));
    EXPECT_FALSE(engine.SelectAngle(0));
}

TEST_F(TitleStreamsTest, PlayingOnInTheSecondAngleShowsItsFramesInOrderToTheTitlesEnd)
{
    connect();
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 1, 0));
    engine.Pause();
    ASSERT_TRUE(showsCode(1, 25));
    // Chosen while paused and awaited before playing, so the first frame collected below already
    // belongs to angle 2.
    ASSERT_TRUE(engine.SelectAngle(2));
    ASSERT_TRUE(showsCode(AngleTwoCode, 25));
    std::vector<FrameCode> seen;
    engine.Run();
    // The result is ignored on purpose: on a timeout the checks below still show how far playback
    // came and which frames were wrong.
    waitFor([&] {
        const auto shown = engine.CurrentFrame();
        // At 25 frames a second a picture stays for 40 ms and is polled several times, so a code
        // is recorded only when it differs from the last one.
        if (const auto code = shown ? codeOf(*shown) : std::nullopt; code && (seen.empty() || seen.back() != *code))
            seen.push_back(*code);
        // The title lasts 4 s, which is 100 frames, so 99 is the last.
        return !seen.empty() && seen.back().frame == 99;
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (FrameCode { 99, AngleTwoCode }));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, AngleTwoCode) << "frame " << seen[i].frame;
        if (i > 0) {
            // Only the order is required, not a row without gaps, because polling can miss frames
            // on a busy machine. A jump back such as 40, 41, 40 fails.
            EXPECT_GT(seen[i].frame, seen[i - 1].frame);
        }
    }
}

TEST_F(TitleStreamsTest, BackwardsInTheSecondAngleShowsItsFramesDownToTheTitlesFirst)
{
    connect();
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 1, 5));
    engine.Pause();
    ASSERT_TRUE(showsCode(1, 30));
    ASSERT_TRUE(engine.SelectAngle(2));
    ASSERT_TRUE(showsCode(AngleTwoCode, 30));
    // The direction is set while paused, before Run, so playback goes from frame 30 straight down
    // and never forwards first.
    engine.DVDPlayAdvanced(false, 1.0);
    engine.Run();
    std::vector<FrameCode> seen;
    waitFor([&] {
        const auto shown = engine.CurrentFrame();
        if (const auto code = shown ? codeOf(*shown) : std::nullopt; code && (seen.empty() || seen.back() != *code))
            seen.push_back(*code);
        return !seen.empty() && seen.back().frame == 0;
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (FrameCode { 0, AngleTwoCode }));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].title, AngleTwoCode) << "frame " << seen[i].frame;
        if (i > 0) {
            // The mirror of forward play: falling numbers, with gaps allowed.
            EXPECT_LT(seen[i].frame, seen[i - 1].frame);
        }
    }
}

// Two preferred languages, followed by the stream numbers title 1 must then start with.
struct PreferenceCase
{
    const char *audio;
    const char *subtitle;
    int audioStream;
    int subtitleStream;
};

class LanguagePreferenceTest : public TitleStreamsTest, public ::testing::WithParamInterface<PreferenceCase>
{
};

TEST_P(LanguagePreferenceTest, ATitleStartsWithItsStreamsInThePreferredLanguagesWhenItHasThem)
{
    const PreferenceCase &c = GetParam();
    // Set before connecting, so the preferences are already there when the first title chooses its
    // streams.
    engine.SetLanguagePreferences({ "en", c.audio, c.subtitle });
    connect();
    engine.Run();
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 1; }));
    const TitleStreams streams = engine.GetTitleStreams();
    EXPECT_EQ(streams.audioStream, c.audioStream);
    EXPECT_EQ(streams.subtitleStream, c.subtitleStream);
    const bool german = c.subtitleStream == 1;
    // Checks the picture as well as the reported number: exactly one of the two subtitles may be
    // visible, and it must be the expected one.
    EXPECT_TRUE(waitFor([&] {
        const auto shown = engine.CurrentFrame();
        return shown && shown->title == 1 && germanSubtitle(*shown) == german && englishSubtitle(*shown) == !german;
    }));
}

// Sound and subtitle are matched separately: "it" is not on the disc and falls back to stream 0,
// while "de" beside it still picks subtitle 1. An empty preference, "DE" in capitals and "x1"
// match nothing, so they also give stream 0.
INSTANTIATE_TEST_SUITE_P(Languages, LanguagePreferenceTest,
    ::testing::Values(PreferenceCase { "de", "de", 1, 1 }, PreferenceCase { "de", "", 1, 0 },
        PreferenceCase { "it", "de", 0, 1 }, PreferenceCase { "", "", 0, 0 }, PreferenceCase { "DE", "x1", 0, 0 }));

TEST_F(TitleStreamsTest, AChoiceHoldsThroughSeeksInItsTitleAndTheNextTitleStartsWithThePreferredLanguage)
{
    // French is chosen because title 1 lacks it and title 2 has it: title 1 then starts with
    // stream 0, which makes the later choice of stream 1 recognisable.
    engine.SetLanguagePreferences({ "en", "fr", "" });
    connect();
    engine.Run();
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 1; }));
    ASSERT_TRUE(engine.SelectAudioStream(1));
    ASSERT_TRUE(engine.SelectSubtitleStream(1));
    ASSERT_TRUE(engine.DVDPlayAt(1, 0, 0, 2, 0));
    // Without this wait the streams could be read before the seek is done, and a choice lost by
    // the seek would go unnoticed.
    ASSERT_TRUE(engine.WaitForSeek(10s));
    EXPECT_EQ(engine.GetTitleStreams().audioStream, 1);
    EXPECT_EQ(engine.GetTitleStreams().subtitleStream, 1);

    ASSERT_TRUE(engine.DVDPlayAt(2, 1));
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 2; }));
    EXPECT_EQ(engine.GetTitleStreams().audio, (std::vector<StreamEntry> { { 0, "fr" } }));
    EXPECT_EQ(engine.GetTitleStreams().audioStream, 0);
    // Coming back to title 1 is a fresh start: had the earlier choice survived the visit to title
    // 2, both streams would be 1 here instead of 0.
    ASSERT_TRUE(engine.DVDPlayAt(1, 1));
    ASSERT_TRUE(waitFor([&] { return engine.GetTitleStreams().title == 1; }));
    EXPECT_EQ(engine.GetTitleStreams().audioStream, 0) << "no French here: the disc's choice";
    EXPECT_EQ(engine.GetTitleStreams().subtitleStream, 0);
}

} // namespace
