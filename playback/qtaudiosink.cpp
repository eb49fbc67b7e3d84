#include "qtaudiosink.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "pcmring.h"

namespace
{
constexpr int RingMilliseconds = 250;
constexpr int DeviceBufferMilliseconds = 100;
constexpr int ClockIntervalMilliseconds = 5;

/// Hands the ring's sound to QAudioSink, which pulls it. Lives on the audio thread apart from
/// `dataArrived`.
class PullDevice final : public QIODevice
{
public:
    PullDevice(std::shared_ptr<PcmRing> ring, QObject *parent)
        : QIODevice(parent)
        , m_ring(std::move(ring))
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    // A live stream never ends; an empty ring is only a gap, so the device must not drain.
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return qint64(m_ring->size()) + QIODevice::bytesAvailable(); }

    /// Any thread: QAudioSink stops polling after an empty read until readyRead, so wake it.
    void dataArrived()
    {
        if (m_starved.exchange(false))
            QMetaObject::invokeMethod(
                this, [this] { emit readyRead(); }, Qt::QueuedConnection);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const std::size_t taken = m_ring->read(data, std::size_t(std::max<qint64>(maxSize, 0)));
        if (taken == 0) {
            m_starved.store(true);
            // A write may have landed between the empty read and the flag; it would not wake us.
            if (m_ring->size() > 0)
                dataArrived();
        }
        return qint64(taken);
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<PcmRing> m_ring;
    std::atomic<bool> m_starved { false };
};

bool isDeviceFailure(QAudio::Error error)
{
    return error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError;
}
} // namespace

/// Owns the QAudioSink on the audio thread; every method but construction runs there.
class QtAudioSink::Worker final : public QObject
{
public:
    explicit Worker(QtAudioSink &owner)
        : m_owner(owner)
    { }

    bool start(const QAudioDevice &device, const QAudioFormat &format, std::shared_ptr<PcmRing> ring)
    {
        m_ring = std::move(ring);
        m_bytesPerSecond = double(format.sampleRate()) * format.bytesPerFrame();
        m_audio = new QAudioSink(device, format, this);
        const qsizetype frames = qsizetype(format.sampleRate()) * DeviceBufferMilliseconds / 1000;
        m_audio->setBufferSize(frames * format.bytesPerFrame());
        m_audio->setVolume(m_owner.m_muted.load() ? 0.0 : m_owner.m_volume.load());
        connect(m_audio, &QAudioSink::stateChanged, this, [this] { checkError(); });
        m_device = new PullDevice(m_ring, this);
        m_audio->start(m_device);
        if (isDeviceFailure(m_audio->error()) || m_audio->state() == QAudio::StoppedState) {
            stop();
            return false;
        }
        m_clock = new QTimer(this);
        m_clock->setTimerType(Qt::PreciseTimer);
        connect(m_clock, &QTimer::timeout, this, [this] { updateClock(); });
        m_clock->start(ClockIntervalMilliseconds);
        return true;
    }

    void stop()
    {
        delete m_clock;
        m_clock = nullptr;
        if (m_audio) {
            m_audio->disconnect(this);
            m_audio->stop();
        }
        delete m_audio;
        m_audio = nullptr;
        delete m_device;
        m_device = nullptr;
    }

    void pause()
    {
        m_paused = true;
        if (m_audio)
            m_audio->suspend();
    }

    void resume()
    {
        m_paused = false;
        if (m_audio)
            m_audio->resume();
    }

    void reset()
    {
        m_ring->clear();
        m_owner.m_playedMicros.store(0);
        if (!m_audio)
            return;
        // Restarting is the only way to drop what the device has already queued.
        m_audio->stop();
        m_audio->start(m_device);
        if (m_paused)
            m_audio->suspend();
        checkError();
    }

    void setGain(double gain)
    {
        if (m_audio)
            m_audio->setVolume(gain);
    }

    /// Engine thread; the device exists from a successful start until stop.
    void dataArrived()
    {
        if (m_device)
            m_device->dataArrived();
    }

private:
    void checkError()
    {
        if (m_audio && isDeviceFailure(m_audio->error())) {
            m_owner.m_failed.store(true);
            m_ring->close();
        }
    }

    void updateClock()
    {
        if (m_paused || !m_audio)
            return;
        const QAudio::State state = m_audio->state();
        if (state != QAudio::ActiveState && state != QAudio::IdleState)
            return;
        // Two estimates of what the listener hears: Qt's, which may include the server's
        // latency, and what left the ring minus what the stream still holds. Backends differ
        // in which one runs ahead, so take the smaller. Sound dropped after a stall counts as
        // played, so that the position stays the stream's.
        const double dropped = double(m_ring->totalDropped()) * 1e6 / m_bytesPerSecond;
        const double processed = double(m_audio->processedUSecs()) + dropped;
        const qint64 held = std::max<qint64>(0, m_audio->bufferSize() - m_audio->bytesFree());
        const qint64 consumed = std::max<qint64>(0, qint64(m_ring->totalRead()) - held);
        const double fromRing = double(consumed) * 1e6 / m_bytesPerSecond + dropped;
        const auto micros = std::int64_t(std::min(processed, fromRing));
        // Only this thread writes the position while a device runs, so load-then-store is safe.
        if (micros > m_owner.m_playedMicros.load(std::memory_order_relaxed))
            m_owner.m_playedMicros.store(micros, std::memory_order_release);
    }

    QtAudioSink &m_owner;
    std::shared_ptr<PcmRing> m_ring;
    QAudioSink *m_audio = nullptr;
    PullDevice *m_device = nullptr;
    QTimer *m_clock = nullptr;
    double m_bytesPerSecond = 1.0;
    bool m_paused = false;
};

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink()
{
    close();
}

bool QtAudioSink::open(int sampleRate, int channels)
{
    close();
    // QThread event loops need an application object.
    if (sampleRate <= 0 || channels <= 0 || channels > 8 || !QCoreApplication::instance())
        return false;
    // Asking first keeps Qt from trying (and warning about) a sound server that is not there.
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        return false;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        device = outputs.first();

    QAudioFormat format;
    format.setSampleRate(sampleRate);
    const QAudioFormat::ChannelConfig layout = QAudioFormat::defaultChannelConfigForChannelCount(channels);
    if (layout != QAudioFormat::ChannelConfigUnknown)
        format.setChannelConfig(layout);
    else
        format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;

    m_sampleRate = sampleRate;
    m_bytesPerFrame = format.bytesPerFrame();
    m_ring = std::make_shared<PcmRing>(
        std::size_t(sampleRate) * RingMilliseconds / 1000 * m_bytesPerFrame, m_bytesPerFrame);
    m_failed.store(false);
    m_playedMicros.store(0);

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("stillmark-audio"));
    auto *worker = new Worker(*this);
    worker->moveToThread(thread.get());
    QObject::connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
    {
        std::lock_guard lock(m_controlMutex);
        m_thread = std::move(thread);
        m_worker = worker;
    }

    bool started = false;
    QMetaObject::invokeMethod(
        worker, [&] { started = worker->start(device, format, m_ring); }, Qt::BlockingQueuedConnection);
    if (!started) {
        close();
        return false;
    }
    return true;
}

bool QtAudioSink::write(const int16_t *samples, int frames)
{
    if (!m_ring || m_failed.load())
        return false;
    if (frames <= 0 || !samples)
        return true;
    const std::size_t bytes = std::size_t(frames) * std::size_t(m_bytesPerFrame);
    // A device that stays full this long is held or stalled: the oldest queued sound gives way
    // rather than the engine waiting longer.
    const std::size_t written
        = m_ring->write(reinterpret_cast<const char *>(samples), bytes, std::chrono::milliseconds(RingMilliseconds));
    if (written > 0)
        m_worker->dataArrived();
    return !m_failed.load();
}

double QtAudioSink::playedSeconds() const
{
    return double(m_playedMicros.load(std::memory_order_acquire)) / 1e6;
}

void QtAudioSink::pause()
{
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->pause(); }, Qt::BlockingQueuedConnection);
}

void QtAudioSink::resume()
{
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->resume(); }, Qt::BlockingQueuedConnection);
}

void QtAudioSink::reset()
{
    if (m_worker)
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->reset(); }, Qt::BlockingQueuedConnection);
    else
        m_playedMicros.store(0);
}

void QtAudioSink::close()
{
    std::unique_ptr<QThread> thread;
    Worker *worker = nullptr;
    {
        std::lock_guard lock(m_controlMutex);
        thread = std::move(m_thread);
        worker = std::exchange(m_worker, nullptr);
    }
    if (m_ring)
        m_ring->close();
    if (worker)
        QMetaObject::invokeMethod(
            worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
    if (thread) {
        // The worker is deleted by the thread as it finishes.
        thread->quit();
        thread->wait();
    }
    m_ring.reset();
    m_playedMicros.store(0);
}

void QtAudioSink::setMuted(bool muted)
{
    m_muted.store(muted);
    applyVolume();
}

void QtAudioSink::setVolume(double volume)
{
    m_volume.store(std::clamp(volume, 0.0, 1.0));
    applyVolume();
}

void QtAudioSink::applyVolume()
{
    std::lock_guard lock(m_controlMutex);
    if (!m_worker)
        return;
    const double gain = m_muted.load() ? 0.0 : m_volume.load();
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, gain] { w->setGain(gain); }, Qt::QueuedConnection);
}
