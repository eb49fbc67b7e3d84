// The reader's part of an exact seek: search at the title's first unit, check where the search
// landed before any data goes out, and start earlier when the seek asks for it.

#include "navigator.h"

#include <dvdnav/dvdnav.h>

#include "../medialog.h"

namespace stillmark::media::engine
{

Command Navigator::restartSeekLocked()
{
    Command command;
    command.kind = Command::Kind::PlayTime;
    command.title = s.seek.title();
    // What was read for the late start is stale.
    command.generation = s.beginGenerationLocked();
    s.seek.restart(command.generation);
    mediaLog(LogLevel::Debug,
        "seek for frame " + std::to_string(s.seek.target()) + " started too late; again from frame "
            + std::to_string(s.seek.searchFrame()));
    s.changed.notify_all();
    return command;
}

bool Navigator::seekWithReader() const
{
    std::lock_guard lock(s.mutex);
    return s.seek.withReader(m_generation);
}

void Navigator::checkSeekLanding()
{
    ExactSeek::Step step = ExactSeek::Step::None;
    int64_t searchFrame = 0;
    {
        std::lock_guard lock(s.mutex);
        ExactSeek &seek = s.seek;
        if (!seek.withReader(m_generation))
            return;
        if (seek.title() != m_title) {
            mediaLog(LogLevel::Debug, "seek waits for its title; in title " + std::to_string(m_title));
            return;
        }
        mediaLog(LogLevel::Debug,
            "seek for frame " + std::to_string(seek.target()) + ": at unit " + std::to_string(m_vobuFrame)
                + (seek.phase() == ExactSeek::Phase::Entering ? " before searching" : ""));
        step = seek.atUnit(m_vobuFrame, m_fps);
        searchFrame = seek.searchFrame();
        if (step == ExactSeek::Step::Accept && s.keptFor == m_generation && !s.keptSubpictures.empty()) {
            // The same title's timeline: what was read before the jump holds after it.
            for (TimedSubpicture &entry : s.keptSubpictures) {
                entry.generation = m_generation;
                entry.segment = m_segment;
                s.subpictures.push_back(std::move(entry));
            }
            s.keptSubpictures.clear();
            ++s.overlaySerial;
        }
    }
    switch (step) {
    case ExactSeek::Step::None:
    case ExactSeek::Step::Accept:
        return;
    case ExactSeek::Step::TitleStart:
        m_vobuPts = NoTimestamp;
        if (!enterTitle(m_title, 1)) {
            mediaLog(LogLevel::Warning, std::string("cannot play title: ") + dvdnav_err_to_string(m_nav));
            failSeek();
        }
        return;
    case ExactSeek::Step::Search: {
        m_vobuPts = NoTimestamp;
        const uint64_t ticks = uint64_t(searchFrame) * uint64_t(nominalTicksPerFrame(m_fps));
        if (dvdnav_time_search(m_nav, ticks) != DVDNAV_STATUS_OK) {
            mediaLog(LogLevel::Warning, std::string("time search failed: ") + dvdnav_err_to_string(m_nav));
            failSeek();
        }
        return;
    }
    }
}

void Navigator::failSeek()
{
    std::lock_guard lock(s.mutex);
    if (s.seek.withReader(m_generation) && m_generation == s.generation)
        s.seek.cancel();
}

} // namespace stillmark::media::engine
