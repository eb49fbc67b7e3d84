/*
 * Simulates a sound device with arithmetic on a steady clock: the position is the time since
 * m_started, capped by the seconds queued. write() adds to the queue and then waits while the lead
 * is too large. m_mutex guards the shared fields, and write() sleeps without it so other calls can
 * get in.
 */
#include "audiosink.h"

#include <algorithm>
#include <thread>

namespace stillmark::media
{

bool NullAudioSink::open(int sampleRate, int channels)
{
    std::lock_guard lock(m_mutex);
    // A rate of 0 marks the sink as closed, and write() then fails.
    m_sampleRate = sampleRate > 0 && channels > 0 ? sampleRate : 0;
    m_started = Clock::now();
    m_paused = false;
    m_queuedSeconds = 0.0;
    return m_sampleRate > 0;
}

bool NullAudioSink::write(const int16_t *, int frames)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_sampleRate <= 0 || frames < 0)
            return false;
        m_queuedSeconds += double(frames) / m_sampleRate;
    }
    // A device's buffer holds about this much; a paused one never drains, hence the bound.
    constexpr double AheadSeconds = 0.5;
    // At most 50 waits of 5 ms, about 250 ms; after that the call succeeds even if the lead is
    // still above the limit.
    for (int i = 0; i < 50; ++i) {
        {
            std::lock_guard lock(m_mutex);
            if (m_queuedSeconds - playedLocked() <= AheadSeconds)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

double NullAudioSink::playedSeconds() const
{
    std::lock_guard lock(m_mutex);
    return playedLocked();
}

double NullAudioSink::playedLocked() const
{
    const auto end = m_paused ? m_pausedAt : Clock::now();
    const double elapsed = std::chrono::duration<double>(end - m_started).count();
    // A real device cannot play sound it has not been given.
    return std::min(elapsed, m_queuedSeconds);
}

void NullAudioSink::pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_paused) {
        m_paused = true;
        m_pausedAt = Clock::now();
    }
}

void NullAudioSink::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_paused) {
        // Moves the start by the length of the pause: started at 0, paused at 3 and resumed at 5,
        // it becomes 2, so the position continues from 3.
        m_started += Clock::now() - m_pausedAt;
        m_paused = false;
    }
}

void NullAudioSink::reset()
{
    std::lock_guard lock(m_mutex);
    m_started = Clock::now();
    // Keeps a paused sink paused, at position 0.
    m_pausedAt = m_started;
    m_queuedSeconds = 0.0;
}

void NullAudioSink::close()
{
    std::lock_guard lock(m_mutex);
    m_sampleRate = 0;
    m_queuedSeconds = 0.0;
}

} // namespace stillmark::media
