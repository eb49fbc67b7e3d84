/*
 * Turns the requested mode, direction and rate into orders for the pipeline: which frame to go on
 * from, and which way. Setters only record the request; reconcile compares it with what the
 * pipeline was last told and notes the change as made, so the returned Reposition must be carried
 * out. Nothing locks here: the presenter calls in holding the shared mutex.
 */
#include "playbackstate.h"

namespace stillmark::media::engine
{

void PlaybackState::run()
{
    started = true;
    mode = GraphState::Running;
}

void PlaybackState::pause()
{
    started = true;
    // Cued from Stopped: the next picture (a pending seek's target) is shown, then it holds.
    if (mode == GraphState::Stopped)
        cue = true;
    mode = GraphState::Paused;
}

void PlaybackState::stop()
{
    mode = GraphState::Stopped;
    cue = false;
}

void PlaybackState::setRate(bool playForward, double newRate)
{
    // An unchanged request leaves rateSerial alone, so the presenter's clock keeps its anchor.
    if (playForward == forward && newRate == rate)
        return;
    forward = playForward;
    rate = newRate;
    ++rateSerial;
}

Reposition PlaybackState::reconcile(const std::optional<FramePlace> &place, int64_t titleLength)
{
    // Nothing is recorded here, so a rate changed while paused is still found once running.
    if (mode != GraphState::Running || !place)
        return {};
    const bool inTitle = place->title >= 1;
    const bool wantBack = !forward && rate > 0.0 && inTitle;
    if (wantBack) {
        const bool keyOnly = rate > ReverseEveryFrameMaxRate;
        if (walkingBack && keyOnly == walkingKeyOnly)
            return {};
        walkingBack = true;
        walkingKeyOnly = keyOnly;
        collectingSound = false;
        // Starting from a landing not yet shown, that frame comes first.
        return { Reposition::Kind::Backward, place->title, place->frame + (place->shown ? 0 : 1), keyOnly };
    }
    const bool wantSound = forward && rate == 1.0;
    if (!walkingBack && wantSound == collectingSound)
        return {};
    const bool wasBack = walkingBack;
    walkingBack = false;
    collectingSound = wantSound;
    // In a menu there is nothing to resume from: the read-ahead just goes on.
    if (!inTitle || (!wasBack && !place->shown))
        return {};
    const int64_t next = place->frame + (place->shown ? 1 : 0);
    // With frame 99 of 100 shown, next is 100.
    if (next >= titleLength) {
        // Nothing follows the title's last frame: hold it.
        walkingBack = true;
        return { Reposition::Kind::Backward, place->title, 0, false };
    }
    return { Reposition::Kind::Forward, place->title, next, false };
}

Reposition PlaybackState::jumpTo(FramePlace landing)
{
    landing.shown = false;
    jump = landing;
    // Paused, stopped or at rate zero, the landing still gets its one picture.
    cue = !flowing();
    if (mode == GraphState::Running && !forward && rate > 0.0) {
        walkingBack = true;
        walkingKeyOnly = rate > ReverseEveryFrameMaxRate;
        collectingSound = false;
        // Backward excludes its own frame: landing on 300 asks for 301, so 300 shows first.
        return { Reposition::Kind::Backward, landing.title, landing.frame + 1, walkingKeyOnly };
    }
    walkingBack = false;
    collectingSound = forward && rate == 1.0;
    return { Reposition::Kind::Forward, landing.title, landing.frame, false };
}

// Drops any walk even if backwards play is asked for; the presenter's reconcile restarts it from
// the first title picture.
void PlaybackState::navigatorJumped()
{
    jump.reset();
    walkingBack = false;
    collectingSound = forward && rate == 1.0;
    cue = !flowing();
}

void PlaybackState::landed()
{
    jump.reset();
    cue = false;
}

} // namespace stillmark::media::engine
