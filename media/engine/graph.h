#pragma once

// One open disc and the threads that play it. Everything a connection needs lives here and
// dies with it, so nothing of one disc can leak into the next.

#include <memory>
#include <thread>

#include "../audiosink.h"
#include "navigator.h"
#include "presenter.h"
#include "shared.h"
#include "soundpipeline.h"
#include "videopipeline.h"

namespace stillmark::media::engine
{

class Graph
{
public:
    struct Settings
    {
        bool renderVideo = true;
        bool paced = true;
        bool subtitlesShown = true;
        bool deinterlace = false;
        LanguagePreferences languages;
        std::function<void()> wakeup;
        /// Null plays silently on the wall clock.
        std::shared_ptr<AudioSink> sink;
    };

    /// Takes ownership of `nav` and starts the threads, stopped.
    Graph(DiscInfo info, dvdnav_s *nav, Settings settings);
    ~Graph();
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    Shared s;

private:
    dvdnav_s *m_nav;
    Navigator m_navigator;
    VideoPipeline m_video;
    Presenter m_presenter;
    std::unique_ptr<SoundPipeline> m_sound;
    std::thread m_reader;
    std::thread m_videoThread;
    std::thread m_presenterThread;
    std::thread m_soundThread;
};

} // namespace stillmark::media::engine
