#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audiosink.h"
#include "discinfo.h"
#include "enginetypes.h"
#include "titlestreams.h"
#include "videoframe.h"

namespace stillmark::media
{

/**
 * Plays a DVD-Video (drive, ISO image or VIDEO_TS folder) through libdvdnav and libavcodec and
 * keeps the newest presented frame for the screen and for snapshots.
 *
 * Contract shared by every operation: nothing throws; an operation that needs the graph does
 * nothing (or returns the stated empty result) when there is none; a command that fails leaves
 * playback as it was.
 *
 * Threads: all public methods are meant for one controlling thread (the UI thread) and return
 * without waiting for decoding, except Connect (opens the disc), Disconnect (joins the
 * threads), State (at most 100 ms) and the Wait* helpers used by headless tools. Reading and
 * demultiplexing run on a reader thread, decoding and presentation on a video thread.
 * The wake-up callback runs on those threads whenever a new frame is in the one-slot mailbox
 * or an event is pending; it must only post a notification (no engine calls, no work).
 *
 * Time: positions are counted in frames of the title's nominal rate, 25 for PAL and 30 for
 * NTSC, as the disc's own IFO times and libdvdnav count them. So for NTSC, time text
 * "00: 00: 06: 00" and a seek to 6 s both mean frame 180 (the stream's own clock calls that
 * picture 6.006 s). Presentation runs at the stream's real rate (29.97 for NTSC).
 */
class MediaEngine
{
public:
    MediaEngine();
    ~MediaEngine();
    MediaEngine(const MediaEngine &) = delete;
    MediaEngine &operator=(const MediaEngine &) = delete;

    /// "Default" in any letter case means the first optical drive; else a drive root, a
    /// VIDEO_TS folder, its parent folder or an ISO image. Read by the next Connect.
    void SetDVDInputPath(std::string path);
    std::string DVDInputPath() const;
    void SetRenderVideo(bool render);
    bool RenderVideo() const;
    void SetRenderAudio(bool render);
    bool RenderAudio() const;

    /// Where the selected sound track goes (AC-3, MPEG audio, LPCM or DTS, as 16-bit stereo).
    /// Without one, or with RenderAudio false, the engine plays silently on the wall clock.
    /// Forwards at normal speed pictures follow the sink's playedSeconds; at any other speed
    /// or direction the sink gets nothing and is paused. Takes effect at the next Connect.
    void SetAudioSink(std::shared_ptr<AudioSink> sink);

    /// Called from engine threads when a frame or an event is waiting. Set before Connect.
    void SetWakeupCallback(std::function<void()> callback);

    /// Builds the graph for DVDInputPath: opens the disc and starts the engine threads,
    /// stopped. Creates the graph even when no disc can be read (see DiscOpened). A Connect on
    /// an existing graph disconnects it first.
    void Connect();
    /// True from Connect until Disconnect.
    bool GetGraphCreated() const;
    /// Releases everything: stops, joins the threads, closes the disc, drops the frame.
    void Disconnect();

    /// Starts or resumes playback; the first start after Connect plays the disc's
    /// first-play program chain, as a player does on inserting the disc.
    void Run();
    /// Keeps the frame on screen and holds. From Stopped, cues: the next frame (the target of a
    /// pending seek) is decoded and shown, then playback holds.
    void Pause();
    /// Stops, keeping the position; the read-ahead stays ready for the next Run.
    void Stop();
    /// The state the graph is in or is entering; Stopped without a graph.
    GraphState State() const;

    /// Plays chapter `chapter` of title `title` (both 1-based). Refused (false, nothing
    /// changes) when the disc lacks either.
    bool DVDPlayAt(int title, int chapter);
    /// Plays title `title` from the given time. Each time field must fit a byte (0 to 255);
    /// a time at or beyond the title's length, a missing title or an out-of-range field is
    /// refused (false, nothing changes). The frame at exactly that time is shown first.
    bool DVDPlayAt(int title, int hours, int minutes, int seconds, int frames);
    /// Shows the frame `delta` frames after (negative: before; 0: the same, decoded afresh) the
    /// one on screen, or after the landing of a jump still on its way, in the same title,
    /// exactly, as a seek to its time does (a paused player stays paused). Refused (false, nothing changes) in a menu,
    /// without a picture, or past either end of the title.
    bool DVDStepFrame(int delta);

    /// Plays in `playForward` direction at `speed` times the normal rate (1 = normal, 0.1 to 16
    /// and beyond). Forwards every picture is shown while decoding keeps up, else key frames
    /// only; backwards every picture in reverse order at slow speeds and key frames at fast
    /// ones; at the title's first frame it holds. Backwards play needs a title: in a menu the
    /// pictures go forwards, and a title reached from there is walked back from its start.
    /// Sound plays only forwards at speed 1. A speed of 0 holds the picture. Negative or
    /// non-finite speeds are refused. Never changes Stopped/Paused/Running: set while not
    /// running, it takes effect at the next Run. Repeating the current setting does nothing.
    /// Jumps keep direction and speed; a jump while walking backwards walks back from its target.
    void DVDPlayAdvanced(bool playForward, double speed);
    /// The direction and speed DVDPlayAdvanced last set (forwards at 1 after Connect).
    bool PlayForward() const;
    double PlaySpeed() const;
    /// Deinterlaces the pictures the stream marks as interlaced (bwdif, one picture per
    /// picture), so the screen and every snapshot show clean frames; progressive pictures stay
    /// as they are. Off by default. May be switched at any time, with or without a graph: takes
    /// effect from the next decoded picture. A seek still shows exactly its frame.
    void SetDeinterlace(bool on);
    bool Deinterlace() const;
    /// The program Connect runs as `program --probe DISC` before it trusts a disc (the
    /// command-line tool): a child that dies on the disc's navigation data makes the disc
    /// Damaged instead of taking this process down. Empty (the default) trusts every disc.
    void SetNavigationProbe(std::string program);

    /// Opens one of the disc's menus, when the disc has it and allows it now. A paused or
    /// stopped player shows the menu's first picture and stays as it is.
    void DVDShowMenu(DVDMenu menu);
    /// Highlights the menu button under (x, y). The point is in pixels of the video frame
    /// (0..width-1, 0..height-1 of GetVideoRenderNativeSize), not of the window: the caller maps
    /// its view's zoom and scroll first. Outside every button nothing changes.
    void DVDSelectAt(int x, int y);
    /// Runs the highlighted menu button (the one DVDSelectAt or the disc chose).
    void DVDActivateButton();
    /// True while the picture on screen is a menu with buttons the user can select.
    bool IsMenuShown() const;
    /// Subtitles on (the default) or off. Off hides the subtitles of titles; menu buttons and
    /// subtitles the disc forces still show. The picture on screen follows at once. Kept
    /// across Connect.
    void SetSubtitlesShown(bool shown);
    bool SubtitlesShown() const;

    /// The sound tracks, subtitle streams and angles of the title being read (the one on
    /// screen, or the one a jump is on its way to) and which of them play. Empty lists and one
    /// angle in a menu, before the first title and without a disc.
    TitleStreams GetTitleStreams() const;
    /// Plays sound track `number` (a StreamEntry::number of the title's audio) from the frame
    /// on screen: while running the sound follows at once, a paused player keeps its frame and
    /// plays the track at the next Run. Refused (false, nothing changes) for a number the title
    /// lacks. Holds until another title starts.
    bool SelectAudioStream(int number);
    /// Draws the subtitles of stream `number` (a StreamEntry::number of the title's
    /// subtitles), even where the disc would draw only its forced ones; the picture on screen
    /// follows at once. SubtitlesShown still hides them. Refused (false, nothing changes) for a
    /// number the title lacks. Holds until another title starts.
    bool SelectSubtitleStream(int number);
    /// Shows the title from angle `angle` (1-based) from the frame on screen on, as a seek to
    /// that frame does (a paused player stays paused). Refused (false, nothing changes) for an
    /// angle the title lacks.
    bool SelectAngle(int angle);
    /// Kept across Connect; the disc's language takes effect at the next Connect, the sound
    /// and subtitle languages at the next title's start.
    void SetLanguagePreferences(LanguagePreferences preferences);

    /// Properties (names matched without regard to case): "Title", "Chapter", "NumOfTitles",
    /// "NumOfChapters" (subProp = title number; empty gives "Invalid Property", a non-number
    /// counts as title 1), "Time", "TotalTitleTime" (time texts "HH: MM: SS: FF"). Unknown
    /// names give "Invalid Property"; without a graph every name gives ""; when no disc could
    /// be opened numbers read "0" and times "00: 00: 00: 00". Title and time are those of
    /// the frame on screen.
    std::string DVDGetProperty(const std::string &prop, const std::string &subProp) const;

    /// Takes the next pending event without waiting; false when none (or no graph).
    bool GetEventCode(int &event);

    /// Native size of the video (e.g. 720 x 576); untouched when nothing has been decoded.
    void GetVideoRenderNativeSize(int &width, int &height) const;

    /// Copies the frame on screen (exactly what CurrentFrame returns now) into `dest` at
    /// native size; with `resample` and a non-empty `dest`, then scales it without smoothing
    /// back to dest's previous size. `dest` is untouched when there is no frame.
    void GetSample(VideoFrame &dest, bool resample) const;

    /// The newest presented frame (what the screen shows); null when there is none.
    std::shared_ptr<const VideoFrame> CurrentFrame() const;

    /// Whether the last Connect could read a DVD-Video at the input path.
    DiscStatus DiscOpened() const;
    /// The path the last Connect tried (after resolving "Default").
    std::string ResolvedInputPath() const;
    /// Untranslated detail of the last failure (from libdvdnav), for logs; empty if none.
    std::string LastErrorText() const;
    /// Titles, chapters and lengths of the open disc.
    std::optional<DiscInfo> GetDiscInfo() const;

    /// Without pacing (false) there is no clock: pictures decode as fast as they can and the
    /// screen gets the newest one whenever it is free (a seek's target is always shown). For
    /// headless tools and benchmarks. Default true: real-time presentation.
    void SetPaced(bool paced);

    /// Blocks until the last time seek has shown its target frame (true), or it failed, or
    /// the timeout passed (false). For headless tools and tests.
    bool WaitForSeek(std::chrono::milliseconds timeout) const;
    /// True while the last time seek or frame step has neither shown its frame nor failed; for
    /// callers that must not block (the window's frame search).
    bool SeekInProgress() const;
    /// True once the disc's data showed itself scrambled with no way to descramble it.
    bool DiscScrambled() const;
    /// The title (1-based) the last EventDamaged was about; 0 before any.
    int DamagedTitle() const;
    /// Blocks until an event is pending or the timeout passes; true when one is pending.
    bool WaitForEvent(std::chrono::milliseconds timeout) const;

    using Statistics = EngineStatistics;
    Statistics GetStatistics() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace stillmark::media
