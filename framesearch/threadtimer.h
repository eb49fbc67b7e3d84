#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

/// A periodic timer whose ticks run on the UI thread with a period counted from the start of
/// one tick to the start of the next, so a handler's own time does not stretch the period.
/// The first tick comes one interval after enabling; a new interval starts the wait afresh;
/// a zero interval never ticks.
class ThreadTimer : public QObject
{
    Q_OBJECT

public:
    explicit ThreadTimer(QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds);

signals:
    void timeout();

private:
    void restartWait();
    void fire();

    QTimer m_wait;
    QElapsedTimer m_tickStart;
    bool m_enabled = false;
    int m_interval = 1000;
};
