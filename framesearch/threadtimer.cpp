/*
 * Emits periodic ticks from a single-shot timer that is armed again after the tick's signal
 * returns, for the interval less the time the handler took.
 */
#include "threadtimer.h"

#include <algorithm>

ThreadTimer::ThreadTimer(QObject *parent)
    : QObject(parent)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, &ThreadTimer::fire);
}

void ThreadTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restartWait();
}

void ThreadTimer::setInterval(int milliseconds)
{
    m_interval = std::max(0, milliseconds);
    restartWait();
}

void ThreadTimer::restartWait()
{
    m_wait.stop();
    if (m_enabled && m_interval > 0)
        m_wait.start(m_interval);
}

void ThreadTimer::fire()
{
    if (!m_enabled || m_interval <= 0)
        return;
    m_tickStart.start();
    emit timeout();
    // The handler may have stopped the timer or started a fresh wait; either stands.
    if (!m_enabled || m_interval <= 0 || m_wait.isActive())
        return;
    // With an interval of 40 ms, a handler that took 15 leaves a wait of 25; one that took 60
    // leaves 0, and the lost time is not made up.
    m_wait.start(static_cast<int>(std::max<qint64>(0, m_interval - m_tickStart.elapsed())));
}
