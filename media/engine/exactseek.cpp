#include "exactseek.h"

#include <algorithm>

namespace stillmark::media::engine
{

void ExactSeek::begin(uint64_t generation, int title, int64_t target)
{
    m_phase = Phase::Entering;
    m_generation = generation;
    m_title = title;
    m_target = target;
    m_searchFrame = target;
    m_attempt = 0;
    m_fromTitleStart = false;
    ++m_requested;
}

void ExactSeek::cancel()
{
    if (active())
        finish(false);
}

std::optional<int64_t> ExactSeek::enter(uint64_t generation)
{
    if (!active() || generation != m_generation)
        return std::nullopt;
    if (m_fromTitleStart) {
        // The title's start is the landing; only checking it is left.
        m_phase = Phase::Searching;
        return 0;
    }
    m_phase = Phase::Entering;
    return m_searchFrame;
}

bool ExactSeek::withReader(uint64_t generation) const
{
    return (m_phase == Phase::Entering || m_phase == Phase::Searching) && m_generation == generation;
}

ExactSeek::Step ExactSeek::atUnit(int64_t unitFrame, int fps)
{
    switch (m_phase) {
    case Phase::Entering:
        m_phase = Phase::Searching;
        return Step::Search;
    case Phase::Searching:
        // The search interpolates by sectors and may land past the target.
        if (unitFrame > m_target) {
            switch (landedLate(fps)) {
            case Retry::Earlier:
                return Step::Search;
            case Retry::TitleStart:
                return Step::TitleStart;
            case Retry::None:
                break;
            }
        }
        m_phase = Phase::Decoding;
        return Step::Accept;
    default:
        return Step::None;
    }
}

void ExactSeek::restart(uint64_t generation)
{
    m_generation = generation;
    m_phase = Phase::Entering;
}

bool ExactSeek::startEarlier(int fps)
{
    if (m_phase != Phase::Decoding || landedLate(fps) == Retry::None)
        return false;
    m_phase = Phase::Restarting;
    return true;
}

void ExactSeek::targetDecoded()
{
    if (m_phase == Phase::Decoding)
        m_phase = Phase::Presenting;
}

void ExactSeek::shown()
{
    finish(true);
}

ExactSeek::Retry ExactSeek::landedLate(int fps)
{
    if (m_attempt >= MaxSeekRetries)
        return Retry::None;
    if (m_searchFrame > 0) {
        // A second earlier each time.
        m_searchFrame = std::max<int64_t>(0, m_searchFrame - fps);
        ++m_attempt;
        return Retry::Earlier;
    }
    // Even a search for the title's first frame landed late: in a title with angles libdvdnav
    // passes over the unit a search lands on (it may be another angle's), so only the title's
    // own start gets there. Once.
    m_attempt = MaxSeekRetries;
    m_fromTitleStart = true;
    return Retry::TitleStart;
}

void ExactSeek::finish(bool shown)
{
    m_phase = Phase::Idle;
    m_finished = m_requested;
    m_lastShown = shown;
}

} // namespace stillmark::media::engine
