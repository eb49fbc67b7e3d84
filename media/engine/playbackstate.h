#pragma once

// The one playback state of a graph. Every facade command goes through these functions, so
// what a command does to Stopped / Paused / Running, the direction and the rate is visible
// here and nowhere else: only Run, Pause and Stop change the mode.

#include <cstdint>
#include <optional>

#include "../enginetypes.h"

namespace stillmark::media::engine
{

/// Backwards play shows every picture up to this rate and intra pictures only beyond it.
inline constexpr double ReverseEveryFrameMaxRate = 2.0;

/// A frame of a title: where playback is, or where a jump will land.
struct FramePlace
{
    int title = 0;
    int64_t frame = 0;
    /// False for a jump's landing that has not reached the screen yet.
    bool shown = true;
};

/// What the pipeline must do so that it plays as the state asks.
struct Reposition
{
    enum class Kind
    {
        None,
        /// Go on forwards from `frame` exactly (after backwards play, or for sound).
        Forward,
        /// Walk backwards showing the frames before `frame`, newest first.
        Backward
    };
    Kind kind = Kind::None;
    int title = 0;
    int64_t frame = 0;
    bool keyOnly = false;
};

struct PlaybackState
{
    GraphState mode = GraphState::Stopped;
    /// The disc's first-play chain has been started.
    bool started = false;

    // What the user asked for; takes effect while running.
    bool forward = true;
    double rate = 1.0;
    /// Bumped whenever the rate or direction changes, so the clock re-anchors.
    uint64_t rateSerial = 0;

    // What the pipeline does now.
    bool walkingBack = false;
    bool walkingKeyOnly = false;
    /// The read-ahead collects sound (forwards at rate 1 when it started).
    bool collectingSound = true;

    /// Where the last accepted jump lands, until its first picture is on screen.
    std::optional<FramePlace> jump;
    /// Show the next picture even though nothing plays (a paused player shows a jump's landing).
    bool cue = false;

    /// Pictures move: running at a rate above zero.
    bool flowing() const { return mode == GraphState::Running && rate > 0.0; }
    /// The read-ahead belongs to forwards play at normal speed, the only mode with sound.
    bool soundWanted() const { return !walkingBack && forward && rate == 1.0; }

    void run();
    void pause();
    void stop();
    /// Records direction and rate; never changes the mode.
    void setRate(bool playForward, double newRate);
    /// While running, what must change for the pipeline to follow direction and rate, given
    /// where playback is. Records the change as made.
    Reposition reconcile(const std::optional<FramePlace> &place, int64_t titleLength);
    /// A jump of ours to `landing` (a chapter start or an exact time) was accepted. Returns
    /// Backward when it must be walked backwards from there, else Forward.
    Reposition jumpTo(FramePlace landing);
    /// The navigator jumped by itself (menu, button, end of a program chain): forwards from
    /// wherever it lands.
    void navigatorJumped();
    /// The first picture of the current jump is on screen.
    void landed();
};

} // namespace stillmark::media::engine
