#include "presenter.h"

namespace stillmark::media::engine
{

namespace
{

/// At speeds above normal nobody sees more than this many pictures a second.
constexpr auto FastPlayMinInterval = std::chrono::milliseconds(15);

} // namespace

Presenter::Presenter(Shared &shared)
    : s(shared)
{ }

void Presenter::run()
{
    for (;;) {
        DecodedPicture picture;
        bool redraw = false;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.quit || !s.pictures.empty() || s.overlaySerial != m_overlaySerial; });
            if (s.quit)
                return;
            if (s.pictures.empty()) {
                m_overlaySerial = s.overlaySerial;
                redraw = true;
            } else {
                picture = std::move(s.pictures.front());
                s.pictures.pop_front();
            }
        }
        if (redraw) {
            recompositeOverlay();
            continue;
        }
        s.changed.notify_all();
        if (picture.generation != s.generation)
            continue;
        if (picture.endOfDisc) {
            // The end comes when pictures move again: a paused player keeps its picture.
            std::unique_lock lock(s.mutex);
            s.changed.wait(lock, [&] { return s.quit || picture.generation != s.generation || s.playback.flowing(); });
            if (s.quit || picture.generation != s.generation)
                continue;
            lock.unlock();
            s.postEvent(EventEndOfDisc);
            continue;
        }
        if (waitForPresentation(picture))
            present(picture);
    }
}

void Presenter::followSoundClock(const DecodedPicture &picture, Clock::time_point now)
{
    using std::chrono::microseconds;
    if (!s.playback.soundWanted() || !s.audioClockValid || s.audioClockGeneration != picture.generation
        || now - s.audioClockAt >= std::chrono::milliseconds(250))
        return;
    // Pulled gently, so the sink's coarse steps do not jolt the pictures.
    const int64_t soundTicks
        = s.audioClockTicks + std::chrono::duration_cast<microseconds>(now - s.audioClockAt).count() * 9 / 100;
    const int64_t wallTicks
        = m_anchorTicks + std::chrono::duration_cast<microseconds>(now - m_anchorWall).count() * 9 / 100;
    const int64_t drift = wallTicks - soundTicks;
    if (drift > -45000 && drift < 45000)
        m_anchorWall += microseconds(drift * 100 / 9 / 8);
}

bool Presenter::waitForPresentation(const DecodedPicture &picture)
{
    using std::chrono::microseconds;
    const int64_t step = realTicksPerFrame(picture.fps);
    std::unique_lock lock(s.mutex);
    if (picture.isTarget) {
        // The target starts the clock: the pictures after it must not find the rate or the
        // jump new and start it again, which would show the target for no time at all.
        m_rateSerial = s.playback.rateSerial;
        m_anchorGeneration = picture.generation;
        m_anchored = false;
        return true;
    }
    for (;;) {
        if (s.quit || picture.generation != s.generation)
            return false;
        if (s.playback.cue)
            return true;
        if (!s.playback.flowing()) {
            m_anchored = false;
            // The held picture still takes what arrives for it: a menu's buttons read after
            // its first picture, a highlight moved by the mouse.
            if (s.overlaySerial != m_overlaySerial) {
                m_overlaySerial = s.overlaySerial;
                lock.unlock();
                recompositeOverlay();
                lock.lock();
                continue;
            }
            s.changed.wait(lock);
            continue;
        }
        if (!s.paced) {
            // No clock: decoding runs ahead, the newest picture wins, and no screen shows more
            // than about fifty pictures a second.
            const auto due = m_lastPresented + std::chrono::milliseconds(20);
            if (Clock::now() >= due || (!s.pictures.empty() && s.pictures.front().endOfDisc))
                return true;
            if (!s.pictures.empty()) {
                ++s.statistics.framesDropped;
                return false;
            }
            s.changed.wait_until(lock, due);
            continue;
        }
        // A new rate, or the first picture after a jump, starts the clock afresh: a jump's
        // first picture is never late (it may be the only one, as at a title's start
        // walking backwards).
        if (m_rateSerial != s.playback.rateSerial || m_anchorGeneration != picture.generation) {
            m_rateSerial = s.playback.rateSerial;
            m_anchorGeneration = picture.generation;
            m_anchored = false;
        }
        const double rate = s.playback.rate;
        const int64_t direction = s.playback.walkingBack ? -1 : 1;
        const auto jumpLimit = int64_t(90000 * std::max(1.0, rate));
        if (m_anchored && m_lastTicks != NoTimestamp
            && (picture.ticks < m_lastTicks - jumpLimit || picture.ticks > m_lastTicks + jumpLimit))
            m_anchored = false;
        if (!m_anchored)
            return true;
        const auto now = Clock::now();
        followSoundClock(picture, now);
        const int64_t elapsedTicks = (picture.ticks - m_anchorTicks) * direction;
        const auto due = m_anchorWall + microseconds(int64_t(double(elapsedTicks) * 100.0 / 9.0 / rate));
        if (now >= due) {
            const auto late = now - due;
            if (late > std::chrono::milliseconds(500)) {
                m_anchored = false;
                return true;
            }
            const Clock::duration frameTime = microseconds(int64_t(double(step) * 100.0 / 9.0 / rate));
            const bool fast = rate > 1.0;
            if (late > (fast ? std::max(frameTime, Clock::duration(FastPlayMinInterval)) : frameTime)
                || (fast && now - m_lastPresented < FastPlayMinInterval && !s.pictures.empty())) {
                ++s.statistics.framesDropped;
                m_lastTicks = picture.ticks;
                return false;
            }
            return true;
        }
        s.changed.wait_until(lock, std::min(due, now + std::chrono::milliseconds(50)));
    }
}

std::shared_ptr<VideoFrame> Presenter::recycledFrame()
{
    for (const auto &frame : m_framePool) {
        if (frame.use_count() == 1)
            return frame;
    }
    auto frame = std::make_shared<VideoFrame>();
    // Held at once: the screen's frame, its clean copy, one the window still reads, spares.
    if (m_framePool.size() < 6)
        m_framePool.push_back(frame);
    return frame;
}

bool Presenter::findOverlay(
    Overlay &overlay, uint64_t pictureGeneration, uint64_t pictureSegment, int64_t ticks, bool inTitle)
{
    std::lock_guard lock(s.mutex);
    overlay.sub.reset();
    for (const auto &entry : s.subpictures) {
        if (entry.stream == s.spuStream && (!s.spuForcedOnly || entry.sub->forced)
            && entry.generation == pictureGeneration && entry.segment == pictureSegment && entry.sub->covers(ticks)
            && (!overlay.sub || entry.sub->start >= overlay.sub->start))
            overlay.sub = entry.sub;
    }
    // The newest subpicture replaces older ones even when it is hidden.
    if (overlay.sub && inTitle && !s.subtitlesShown && !overlay.sub->forced)
        overlay.sub.reset();
    if (!overlay.sub)
        return false;
    overlay.clut = s.clut;
    overlay.button = s.menuShown ? s.highlight : ButtonHighlight {};
    return true;
}

void Presenter::recompositeOverlay()
{
    if (!m_clean)
        return;
    {
        std::lock_guard lock(s.mutex);
        if (m_cleanGeneration != s.generation || !s.current || s.current->title != m_clean->title
            || s.current->frameIndex != m_clean->frameIndex)
            return;
    }
    // Without an overlay (subtitles switched off) the clean picture comes back; a copy, as
    // the window may still read the clean one.
    Overlay overlay;
    const bool covered = findOverlay(overlay, m_cleanGeneration, m_cleanSegment, m_cleanTicks, m_clean->title >= 1);
    // A clean picture on screen stays as it is: the screen keeps its very frame.
    if (!covered && !m_shownCovered)
        return;
    m_shownCovered = covered;
    auto shown = recycledFrame();
    *shown = *m_clean;
    if (covered)
        compositeSubpicture(*shown, *overlay.sub, overlay.clut, overlay.button);
    {
        std::lock_guard lock(s.mutex);
        if (m_cleanGeneration != s.generation)
            return;
        shown->serial = Shared::nextSerial();
        s.current = std::move(shown);
    }
    s.changed.notify_all();
    s.notify();
}

void Presenter::present(DecodedPicture &picture)
{
    if (!m_anchored) {
        m_anchored = true;
        m_anchorWall = Clock::now();
        m_anchorTicks = picture.ticks;
    }
    m_lastTicks = picture.ticks;
    m_lastPresented = Clock::now();

    auto clean = recycledFrame();
    if (!m_converter.convert(picture.frame.get(), *clean))
        return;
    picture.frame.reset();
    clean->title = picture.title;
    clean->frameIndex = picture.index;
    clean->framesPerSecond = picture.fps;
    clean->presentationTime = double(picture.index) / picture.fps;
    m_clean = clean;
    m_cleanGeneration = picture.generation;
    m_cleanTicks = picture.ticks;
    m_cleanSegment = picture.segment;
    std::shared_ptr<VideoFrame> shown = clean;
    {
        std::lock_guard lock(s.mutex);
        m_overlaySerial = s.overlaySerial;
    }
    m_shownCovered = false;
    if (Overlay overlay; findOverlay(overlay, picture.generation, picture.segment, picture.ticks, picture.title >= 1)) {
        shown = recycledFrame();
        *shown = *clean;
        compositeSubpicture(*shown, *overlay.sub, overlay.clut, overlay.button);
        m_shownCovered = true;
    }
    {
        std::lock_guard lock(s.mutex);
        if (picture.generation != s.generation)
            return;
        // A picture that was on its way when Pause came stays off screen: the paused frame is
        // the one the user saw when pausing.
        if (!s.playback.flowing() && !s.playback.cue && !picture.isTarget)
            return;
        s.playback.landed();
        // A title reached forwards (its start, a menu button) while backwards play is asked
        // for: walk back from its first picture.
        if (!s.playback.forward && !s.playback.walkingBack && picture.title >= 1 && s.playback.flowing()) {
            s.repositionLocked(
                s.playback.reconcile(FramePlace { picture.title, picture.index, true }, s.titleLength(picture.title)));
        }
        shown->serial = Shared::nextSerial();
        s.nativeWidth = shown->width;
        s.nativeHeight = shown->height;
        s.current = std::move(shown);
        s.currentGeneration = picture.generation;
        ++s.statistics.framesPresented;
        if (picture.isTarget)
            s.seek.shown();
    }
    s.changed.notify_all();
    s.notify();
}

} // namespace stillmark::media::engine
