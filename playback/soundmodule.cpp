// The sound output's module: loaded by SoundOutput when the first title opens its sound.
#include "qtaudiosink.h"

extern "C" __attribute__((visibility("default"))) stillmark::media::AudioSink *stillmark_create_sound_sink()
{
    return new QtAudioSink();
}
