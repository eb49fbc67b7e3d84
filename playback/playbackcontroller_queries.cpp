// The narrow calls through which the window reads the disc and picks its streams: the window
// never holds the engine itself.

#include "playbackcontroller.h"

#include "mediaengine.h"

using stillmark::media::GraphState;

bool PlaybackController::deinterlace() const
{
    return engine().Deinterlace();
}

// Any status other than Opened counts as no disc, so callers get a plain yes or no.
bool PlaybackController::discOpened() const
{
    return engine().DiscOpened() == stillmark::media::DiscStatus::Opened;
}

std::optional<stillmark::media::DiscInfo> PlaybackController::discInfo() const
{
    return engine().GetDiscInfo();
}

// The caller shares ownership, so the frame it holds stays alive even after the engine drops its
// own reference; const keeps it read-only.
std::shared_ptr<const stillmark::media::VideoFrame> PlaybackController::shownFrame() const
{
    return engine().CurrentFrame();
}

// Only the exact Running state gives true; every other graph state gives false.
bool PlaybackController::running() const
{
    return engine().State() == GraphState::Running;
}

stillmark::media::TitleStreams PlaybackController::titleStreams() const
{
    return engine().GetTitleStreams();
}

// The number goes to the engine unchecked, and the engine's own answer comes back unchanged; the
// subtitle and angle calls work alike.
bool PlaybackController::selectAudioStream(int number)
{
    return engine().SelectAudioStream(number);
}

bool PlaybackController::selectSubtitleStream(int number)
{
    return engine().SelectSubtitleStream(number);
}

bool PlaybackController::selectAngle(int angle)
{
    return engine().SelectAngle(angle);
}

void PlaybackController::setSubtitlesShown(bool shown)
{
    engine().SetSubtitlesShown(shown);
}

void PlaybackController::setLanguagePreferences(const stillmark::media::LanguagePreferences &preferences)
{
    engine().SetLanguagePreferences(preferences);
}
