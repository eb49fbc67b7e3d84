#pragma once

#include <atomic>
#include <memory>

#include <QImage>
#include <QObject>

#include "mediaengine.h"

/// Bridges the media engine to the UI thread: the engine's wake-up (on its own threads) only
/// queues a call here; on the UI thread the newest frame is wrapped as a QImage without a copy
/// and announced, and pending graph events are announced for the window to drain.
/// Owns the engine. UI thread only, apart from the wake-up.
class EngineView : public QObject
{
    Q_OBJECT

public:
    explicit EngineView(QObject *parent = nullptr);
    ~EngineView() override;

    stillmark::media::MediaEngine &engine() { return *m_engine; }
    const stillmark::media::MediaEngine &engine() const { return *m_engine; }

    /// The frame on screen as a QImage sharing the engine's pixels; null without one.
    static QImage toImage(const std::shared_ptr<const stillmark::media::VideoFrame> &frame);

    /// Shows the engine's newest frame now, without waiting for the queued wake-up, so that
    /// what the screen shows and what a grab copies are the same frame.
    void syncNow();
    /// Shows the frame on screen again even though it is not new (a snapshot or Play drew
    /// over it).
    void showCurrentAgain()
    {
        m_lastSerial = 0;
        syncNow();
    }

signals:
    /// A new frame is on screen.
    void frameShown(const QImage &frame);
    /// The engine has graph events waiting (drain them with GetEventCode).
    void graphEvent();

private:
    void onWakeup();

    std::unique_ptr<stillmark::media::MediaEngine> m_engine;
    std::shared_ptr<std::atomic<bool>> m_wakePending;
    uint64_t m_lastSerial = 0;
};
