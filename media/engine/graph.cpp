#include "graph.h"

#include <pthread.h>

#include <dvdnav/dvdnav.h>

#include "../medialog.h"

namespace stillmark::media::engine
{

namespace
{

template<typename Function> std::thread startThread(const char *name, Function &&function)
{
    std::thread thread([name, function = std::forward<Function>(function)]() mutable {
        try {
            function();
        } catch (const std::exception &e) {
            mediaLog(LogLevel::Error, std::string(name) + ": " + e.what());
        } catch (...) {
            mediaLog(LogLevel::Error, std::string(name) + ": unknown failure");
        }
    });
    pthread_setname_np(thread.native_handle(), name);
    return thread;
}

} // namespace

Graph::Graph(DiscInfo info, dvdnav_s *nav, Settings settings)
    : s(std::move(info))
    , m_nav(nav)
    , m_navigator(s, nav, settings.sink != nullptr)
    , m_video(s)
    , m_presenter(s)
{
    s.renderVideo = settings.renderVideo;
    s.paced = settings.paced;
    s.subtitlesShown = settings.subtitlesShown;
    s.deinterlace = settings.deinterlace;
    s.languages = settings.languages;
    s.wakeup = std::move(settings.wakeup);
    // libdvdnav's read-ahead cache sizes itself from a sector count in the NAV pack and fails
    // unchecked on a damaged one; libdvdread's own cache is enough.
    dvdnav_set_readahead_flag(m_nav, 0);
    // Time searches must reach the whole program chain, not only the current chapter.
    dvdnav_set_PGC_positioning_flag(m_nav, 1);
    // The disc's own programs read these to pick its menus' language and its first streams.
    const auto code = [](const std::string &wanted, const std::string &otherwise) {
        return isLanguageCode(wanted) ? wanted : isLanguageCode(otherwise) ? otherwise : std::string("en");
    };
    std::string menus = code(settings.languages.disc, "en");
    std::string audio = code(settings.languages.audio, menus);
    std::string subtitles = code(settings.languages.subtitle, menus);
    dvdnav_menu_language_select(m_nav, menus.data());
    dvdnav_audio_language_select(m_nav, audio.data());
    dvdnav_spu_language_select(m_nav, subtitles.data());
    m_reader = startThread("sm-dvdreader", [this] { m_navigator.run(); });
    m_videoThread = startThread("sm-video", [this] { m_video.run(); });
    m_presenterThread = startThread("sm-present", [this] { m_presenter.run(); });
    if (settings.sink) {
        m_sound = std::make_unique<SoundPipeline>(s, std::move(settings.sink));
        m_soundThread = startThread("sm-audio", [this] { m_sound->run(); });
    }
}

Graph::~Graph()
{
    {
        std::lock_guard lock(s.mutex);
        s.quit = true;
    }
    s.changed.notify_all();
    for (std::thread *thread : { &m_reader, &m_videoThread, &m_presenterThread, &m_soundThread }) {
        if (thread->joinable())
            thread->join();
    }
    dvdnav_close(m_nav);
}

} // namespace stillmark::media::engine
