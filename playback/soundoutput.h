#pragma once

#include <memory>

#include "audiosink.h"

/// The sound device as the player sees it: the sink that plays through Qt Multimedia lives in
/// a module loaded when the first title opens its sound, so the window starts without the
/// sound libraries. Without the module (or a device) `open` fails and the engine plays
/// silently, as it does on a machine without sound. Calls are forwarded one to one.
class SoundOutput final : public stillmark::media::AudioSink
{
public:
    bool open(int sampleRate, int channels) override;
    bool write(const int16_t *samples, int frames) override;
    double playedSeconds() const override;
    void pause() override;
    void resume() override;
    void reset() override;
    void close() override;

    /// The module's file name; the module exports "stillmark_create_sound_sink".
    static constexpr const char *ModuleFile = "stillmark-sound.so";

private:
    // Set once, by the first open, on the engine's audio thread; read by the same thread.
    std::unique_ptr<stillmark::media::AudioSink> m_device;
    bool m_tried = false;
};
