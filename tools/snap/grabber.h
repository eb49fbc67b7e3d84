#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mediaengine.h"

namespace stillmark::snap
{

/// One open disc for a whole run: every frame is taken with the engine's exact seek.
class FrameGrabber
{
public:
    /// Opens the disc; false with a message when there is no DVD-Video at `path`.
    bool open(const std::string &path, bool deinterlace, std::string &error);
    const media::DiscInfo &disc() const { return *m_info; }
    /// The disc's data came scrambled and cannot be descrambled here.
    bool scrambled() const { return m_engine.DiscScrambled(); }
    /// The disc's navigation data is damaged: open refused it.
    bool damaged() const { return m_engine.DiscOpened() == media::DiscStatus::Damaged; }

    /// The frame `frame` of title `title` exactly, or null with a message that names the
    /// time as `timeText`.
    std::shared_ptr<const media::VideoFrame> grab(
        int title, int64_t frame, const std::string &timeText, std::string &error);

    /// The frame after the one the last grab or step showed, exactly (the engine's one-frame
    /// step), or null with a message that names the time as `timeText`, also past the
    /// title's end.
    std::shared_ptr<const media::VideoFrame> next(int title, const std::string &timeText, std::string &error);

    /// Closes the disc and frees the engine's pictures; disc() stays. For when the frames are
    /// all taken and only their file remains to be made.
    void close() { m_engine.Disconnect(); }

private:
    /// The picture a seek or step that the engine `accepted` shows, once it has landed.
    std::shared_ptr<const media::VideoFrame> landed(
        bool accepted, int title, const std::string &where, std::string &error);

    media::MediaEngine m_engine;
    std::optional<media::DiscInfo> m_info;
};

} // namespace stillmark::snap
