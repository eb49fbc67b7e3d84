#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audiosink.h"

class PcmRing;
class QThread;

/// Plays the engine's sound on the default output through Qt Multimedia.
///
/// The engine calls the AudioSink methods from its one audio thread, which has no event loop;
/// the QAudioSink therefore lives on a thread of its own (started by `open`, joined by `close`)
/// and pulls the sound from a ring of about a quarter second that `write` fills. `open` fails,
/// and the engine plays silently, when there is no output device, no application object, the
/// format is refused or the device does not start. When the device takes nothing for that
/// quarter second, `write` pushes out the oldest queued sound, which then counts as played.
/// `setMuted` and `setVolume` may be called from any thread. Nothing throws.
class QtAudioSink final : public stillmark::media::AudioSink
{
public:
    QtAudioSink();
    ~QtAudioSink() override;

    bool open(int sampleRate, int channels) override;
    bool write(const int16_t *samples, int frames) override;
    double playedSeconds() const override;
    void pause() override;
    void resume() override;
    void reset() override;
    void close() override;

    void setMuted(bool muted);
    bool isMuted() const { return m_muted.load(); }
    /// Linear gain from 0 to 1.
    void setVolume(double volume);
    double volume() const { return m_volume.load(); }

private:
    class Worker;

    void applyVolume();

    // Guards the worker's existence against setMuted/setVolume from other threads.
    std::mutex m_controlMutex;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<PcmRing> m_ring;
    int m_bytesPerFrame = 0;
    int m_sampleRate = 0;
    std::atomic<bool> m_muted { false };
    std::atomic<double> m_volume { 1.0 };
    // Published by the worker: the heard position and whether the device broke down.
    std::atomic<std::int64_t> m_playedMicros { 0 };
    std::atomic<bool> m_failed { false };
};
