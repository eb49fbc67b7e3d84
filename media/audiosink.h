#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace stillmark::media
{

/**
 * Where the engine sends decoded sound: signed 16-bit interleaved PCM.
 *
 * The engine calls every method from its own audio thread (never from the UI thread), one call
 * at a time. `write` may block until the device has room, but no longer than about the
 * device's buffer length, so that pausing and disconnecting stay prompt. `playedSeconds` is the presentation position
 * of the sound the listener hears now, counted from `open`; the engine uses it as its clock at normal speed.
 * Implementations must not throw.
 */
class AudioSink
{
public:
    virtual ~AudioSink() = default;

    /// Prepares the device; false when it cannot play (the engine then plays silently).
    virtual bool open(int sampleRate, int channels) = 0;
    /// Queues `frames` sample frames (frames x channels values). Returns false on a device error.
    virtual bool write(const int16_t *samples, int frames) = 0;
    /// Seconds of sound played since `open` (or since the last `reset`).
    virtual double playedSeconds() const = 0;
    /// Holds the output; `playedSeconds` stops advancing.
    virtual void pause() = 0;
    /// Continues after `pause`.
    virtual void resume() = 0;
    /// Drops queued sound and restarts the position at 0 (after a seek).
    virtual void reset() = 0;
    /// Releases the device.
    virtual void close() = 0;
};

/**
 * A sink that plays nothing and keeps time with the wall clock, so playback runs at the right
 * rate on machines without a sound device. Like a device it takes sound only a little ahead of
 * playing it (write waits, a bounded while), so what a seek or a track switch sends next is
 * heard next. Thread-safe.
 */
class NullAudioSink final : public AudioSink
{
public:
    bool open(int sampleRate, int channels) override;
    bool write(const int16_t *samples, int frames) override;
    double playedSeconds() const override;
    void pause() override;
    void resume() override;
    void reset() override;
    void close() override;

private:
    using Clock = std::chrono::steady_clock;

    double playedLocked() const;

    mutable std::mutex m_mutex;
    Clock::time_point m_started = Clock::now();
    Clock::time_point m_pausedAt;
    bool m_paused = false;
    double m_queuedSeconds = 0.0;
    int m_sampleRate = 0;
};

} // namespace stillmark::media
