/*
 * Forwards each sound call to a sink that the first open creates from a loaded module. While there
 * is no sink, calls returning bool give false, playedSeconds gives 0 and the rest do nothing.
 */
#include "soundoutput.h"

#include <dlfcn.h>

#include <QDebug>

#include "modules.h"

using stillmark::media::AudioSink;

bool SoundOutput::open(int sampleRate, int channels)
{
    if (!m_tried) {
        // Set before the attempt, so a failed load is neither repeated nor warned about again by
        // later opens.
        m_tried = true;
        std::string failure;
        if (void *module = stillmark::loadModule(ModuleFile, failure)) {
            using Create = AudioSink *(*)();
            // The module handle is not closed here: the sink's code, its destructor included,
            // lives in that module.
            if (auto create = reinterpret_cast<Create>(dlsym(module, "stillmark_create_sound_sink")))
                m_device.reset(create());
            else
                failure = "it has no stillmark_create_sound_sink";
        }
        if (!m_device)
            qWarning("The sound output cannot be loaded (%s); titles play silently.", failure.c_str());
    }
    return m_device && m_device->open(sampleRate, channels);
}

bool SoundOutput::write(const int16_t *samples, int frames)
{
    return m_device && m_device->write(samples, frames);
}

double SoundOutput::playedSeconds() const
{
    return m_device ? m_device->playedSeconds() : 0.0;
}

void SoundOutput::pause()
{
    if (m_device)
        m_device->pause();
}

void SoundOutput::resume()
{
    if (m_device)
        m_device->resume();
}

void SoundOutput::reset()
{
    if (m_device)
        m_device->reset();
}

void SoundOutput::close()
{
    if (m_device)
        m_device->close();
}
