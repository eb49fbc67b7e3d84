/*
 * Hands engine frames to the UI as images that borrow the engine's pixels. A wake-up sets a shared
 * flag and queues onWakeup, which emits the current frame if its serial is new. syncNow does the
 * same directly; both share the last serial, so neither repeats a frame the other has shown.
 */
#include "engineview.h"

#include <QMetaObject>
#include <QPointer>

using stillmark::media::MediaEngine;
using stillmark::media::VideoFrame;

namespace
{
void releaseFrame(void *holder)
{
    delete static_cast<std::shared_ptr<const VideoFrame> *>(holder);
}
}

EngineView::EngineView(QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<MediaEngine>())
    , m_wakePending(std::make_shared<std::atomic<bool>>(false))
{
    QPointer<EngineView> self(this);
    auto pending = m_wakePending;
    m_engine->SetWakeupCallback([self, pending] {
        // Coalesce: one queued call serves any number of wake-ups; the newest frame wins.
        if (pending->exchange(true))
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->onWakeup();
            },
            Qt::QueuedConnection);
    });
}

EngineView::~EngineView()
{
    // Threads must stop before the callback's target goes away.
    m_engine->Disconnect();
    m_engine->SetWakeupCallback({});
}

QImage EngineView::toImage(const std::shared_ptr<const VideoFrame> &frame)
{
    if (!frame || frame->isEmpty())
        return QImage();
    // The heap-held shared_ptr keeps the pixels alive until the last QImage sharing them is gone
    // and Qt calls releaseFrame.
    auto *holder = new std::shared_ptr<const VideoFrame>(frame);
    return QImage(
        frame->pixels.data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32, releaseFrame, holder);
}

void EngineView::syncNow()
{
    const auto frame = m_engine->CurrentFrame();
    if (frame && frame->serial != m_lastSerial) {
        m_lastSerial = frame->serial;
        emit frameShown(toImage(frame));
    }
}

void EngineView::onWakeup()
{
    // Cleared before the frame is read, so a wake-up arriving during the read queues another call
    // instead of being lost.
    m_wakePending->store(false);
    const auto frame = m_engine->CurrentFrame();
    if (frame && frame->serial != m_lastSerial) {
        m_lastSerial = frame->serial;
        emit frameShown(toImage(frame));
    }
    emit graphEvent();
}
