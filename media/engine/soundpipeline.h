#pragma once

// The sound thread: decodes the selected sound stream into the sink while playing forwards at
// normal speed, keeps the sink paused otherwise, and publishes the heard position as the clock
// the presenter follows.

#include <memory>

#include "../audiosink.h"
#include "shared.h"

namespace stillmark::media::engine
{

class SoundPipeline
{
public:
    SoundPipeline(Shared &shared, std::shared_ptr<AudioSink> sink);
    void run();

private:
    Shared &s;
    std::shared_ptr<AudioSink> m_sink;
};

} // namespace stillmark::media::engine
