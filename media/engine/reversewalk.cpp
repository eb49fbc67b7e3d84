// Backwards play in the reader: find the navigation unit before the pictures shown last, read it
// and the units up to them as one chunk, and let the decoder show that chunk newest first.

#include "navigator.h"

#include <dvdnav/dvdnav.h>

#include "../medialog.h"

namespace stillmark::media::engine
{

void Navigator::startReverse(const Command &command)
{
    m_generation = command.generation;
    m_ended = false;
    resetSpuAssemblers();
    m_reverse = ReverseWalk {};
    m_reverse.active = true;
    m_reverse.title = command.title;
    m_reverse.windowHigh = command.targetFrame;
    m_reverse.keyOnly = command.keyOnly;
    if (m_reverse.windowHigh <= 0) {
        // Nothing lies before the title's first frame: hold.
        m_reverse.active = false;
        m_ended = true;
        return;
    }
    reverseSearch(m_reverse.windowHigh - 1);
}

void Navigator::reverseSearch(int64_t frame)
{
    m_reverse.target = std::max<int64_t>(0, frame);
    mediaLog(LogLevel::Debug, "backwards: search frame " + std::to_string(m_reverse.target));
    m_vobuPts = NoTimestamp;
    release();
    if (m_title == m_reverse.title && m_navActive && !m_navStopped) {
        const uint64_t ticks = uint64_t(m_reverse.target) * uint64_t(nominalTicksPerFrame(m_fps));
        m_reverse.needSearch = dvdnav_time_search(m_nav, ticks) != DVDNAV_STATUS_OK;
        if (!m_reverse.needSearch)
            return;
    }
    // Not in the title (yet): enter it, then search at its first unit.
    const int chapter = s.info.titles[size_t(m_reverse.title - 1)].chapterAt(m_reverse.target);
    if (!enterTitle(m_reverse.title, chapter)) {
        mediaLog(
            LogLevel::Warning, std::string("backwards play cannot enter the title: ") + dvdnav_err_to_string(m_nav));
        m_reverse.active = false;
        m_ended = true;
        return;
    }
    m_reverse.needSearch = true;
}

Packet Navigator::reverseChunkEnd() const
{
    Packet packet = control(Packet::Kind::ChunkEnd);
    packet.title = m_reverse.title;
    packet.keepLow = m_reverse.knownStart;
    packet.keepHigh = m_reverse.windowHigh;
    packet.keyOnly = m_reverse.keyOnly;
    return packet;
}

void Navigator::endReverseChunk(std::unique_lock<std::mutex> &lock)
{
    s.pushPacket(reverseChunkEnd(), lock);
    mediaLog(LogLevel::Debug,
        "backwards: chunk " + std::to_string(m_reverse.knownStart) + " to " + std::to_string(m_reverse.windowHigh));
    lock.unlock();
    m_reverse.windowHigh = m_reverse.knownStart;
    m_reverse.knownStart = m_reverse.nextKnown;
    m_reverse.attempt = 0;
    if (m_reverse.windowHigh <= 0) {
        // The title's first picture is on its way: backwards play holds there.
        m_reverse.active = false;
        m_ended = true;
        return;
    }
    if (m_reverse.keyOnly || m_reverse.knownStart == NoTimestamp) {
        m_reverse.phase = ReverseWalk::Phase::Locate;
        reverseSearch(m_reverse.windowHigh - 1);
    } else {
        m_reverse.phase = ReverseWalk::Phase::Lead;
        reverseSearch(m_reverse.knownStart - 1);
    }
}

void Navigator::reverseNavPacket()
{
    if (m_reverse.needSearch) {
        reverseSearch(m_reverse.target);
    } else if (m_reverse.phase == ReverseWalk::Phase::Reading) {
        // Key frames need only the unit that starts the window.
        if (m_vobuFrame >= m_reverse.windowHigh || (m_reverse.keyOnly && m_vobuFrame > m_reverse.knownStart)) {
            std::unique_lock lock(s.mutex);
            endReverseChunk(lock);
        }
    } else {
        reverseLanded(m_vobuFrame);
    }
}

void Navigator::reverseLanded(int64_t landed)
{
    mediaLog(LogLevel::Debug, "backwards: landed at frame " + std::to_string(landed));
    const bool pastTarget
        = landed > m_reverse.target || (m_reverse.phase == ReverseWalk::Phase::Lead && landed >= m_reverse.knownStart);
    if (pastTarget && m_reverse.target == 0 && landed > 0 && m_reverse.attempt < MaxSeekRetries) {
        // In a title with angles libdvdnav passes over the unit a time search lands on (it may
        // be another angle's), so only the title's own start reaches its first unit.
        m_reverse.attempt = MaxSeekRetries;
        m_vobuPts = NoTimestamp;
        release();
        if (enterTitle(m_reverse.title, 1)) {
            m_reverse.needSearch = false;
            return;
        }
    }
    if (pastTarget && m_reverse.target > 0) {
        if (m_reverse.attempt < MaxSeekRetries) {
            // The search interpolates by sectors and may land past its target; small steps
            // back keep fast backwards play from skipping whole units.
            ++m_reverse.attempt;
            reverseSearch(m_reverse.target - std::max(1, m_fps / 5) * m_reverse.attempt);
            return;
        }
        mediaLog(LogLevel::Warning, "backwards play finds no earlier pictures");
        m_reverse.active = false;
        m_ended = true;
        return;
    }
    m_reverse.attempt = 0;
    if (m_reverse.phase == ReverseWalk::Phase::Locate) {
        m_reverse.knownStart = landed;
        if (m_reverse.keyOnly || landed == 0) {
            // Intra pictures need nothing before them; the title's first unit has nothing.
            m_reverse.nextKnown = NoTimestamp;
            m_reverse.phase = ReverseWalk::Phase::Reading;
            return;
        }
        m_reverse.phase = ReverseWalk::Phase::Lead;
        reverseSearch(m_reverse.knownStart - 1);
        return;
    }
    m_reverse.nextKnown = landed;
    m_reverse.phase = ReverseWalk::Phase::Reading;
}

} // namespace stillmark::media::engine
