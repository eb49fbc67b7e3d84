/*
 * Opens a disc in the media engine and turns seeks and single steps into decoded pictures. open()
 * must succeed first, since grab() and disc() read the m_info it fills. grab() and next() differ
 * only in how they move the engine; both leave the waiting and the error messages to landed().
 */
#include "grabber.h"

#include "encryption.h"

#include <chrono>

namespace stillmark::snap
{

bool FrameGrabber::open(const std::string &path, bool deinterlace, std::string &error)
{
    m_engine.SetDVDInputPath(path);
    m_engine.SetRenderAudio(false);
    m_engine.SetDeinterlace(deinterlace);
    m_engine.Connect();
    m_info = m_engine.GetDiscInfo();
    if (m_engine.DiscOpened() != media::DiscStatus::Opened || !m_info) {
        error = "no DVD-Video was found at " + path;
        return false;
    }
    // No clock: a seek's target is decoded and shown as fast as the machine allows.
    m_engine.SetPaced(false);
    return true;
}

std::shared_ptr<const media::VideoFrame> FrameGrabber::grab(
    int title, int64_t frame, const std::string &timeText, std::string &error)
{
    // Titles count from 1, and at() throws for one outside the disc's list.
    const int fps = m_info->titles.at(size_t(title - 1)).framesPerSecond;
    // The engine seeks by clock position plus a frame within the second: frame 93784 at 25 fps is
    // second 3751, so 1:02:31 and frame 9.
    const int64_t seconds = frame / fps;
    const bool accepted
        = m_engine.DVDPlayAt(title, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60), int(frame % fps));
    m_engine.Pause();
    return landed(accepted, title, timeText, error);
}

std::shared_ptr<const media::VideoFrame> FrameGrabber::next(int title, const std::string &timeText, std::string &error)
{
    return landed(m_engine.DVDStepFrame(1), title, timeText, error);
}

std::shared_ptr<const media::VideoFrame> FrameGrabber::landed(
    bool accepted, int title, const std::string &where, std::string &error)
{
    // A refused move fails at once, while an accepted one gets up to 30 seconds to land.
    if (!accepted || !m_engine.WaitForSeek(std::chrono::seconds(30))) {
        // Asked first, because scrambling explains a refused move as well as a failed one.
        if (m_engine.DiscScrambled())
            error = std::string("the disc is encrypted and no decryption library is installed (Debian: install the "
                                "package ")
                + media::DecryptionPackage + ")";
        else if (accepted)
            error = "no picture of title " + std::to_string(title) + " near " + where
                + " could be read and decoded cleanly (the disc is damaged there)";
        else
            error = "could not reach " + where + " in title " + std::to_string(title);
        return nullptr;
    }
    auto picture = m_engine.CurrentFrame();
    if (!picture)
        error = "no picture at " + where + " in title " + std::to_string(title);
    return picture;
}

} // namespace stillmark::snap
