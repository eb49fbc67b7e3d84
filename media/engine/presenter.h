#pragma once

// The presenter thread: holds each decoded picture until its time on the clock (the sound's
// at normal speed, the wall's otherwise), drops late ones, draws subpictures and the menu
// highlight over it and puts it in the one-slot mailbox the screen and snapshots read.

#include <memory>
#include <vector>

#include "../videodecoder.h"
#include "shared.h"

namespace stillmark::media::engine
{

class Presenter
{
public:
    explicit Presenter(Shared &shared);
    void run();

private:
    bool waitForPresentation(const DecodedPicture &picture);
    /// Moves the wall-clock anchor gently towards the sound the listener hears. Under the lock.
    void followSoundClock(const DecodedPicture &picture, Clock::time_point now);
    void present(DecodedPicture &picture);
    struct Overlay
    {
        std::shared_ptr<const Subpicture> sub;
        SubpictureClut clut {};
        ButtonHighlight button;
    };
    bool findOverlay(
        Overlay &overlay, uint64_t pictureGeneration, uint64_t pictureSegment, int64_t ticks, bool inTitle);
    /// Redraws a still picture when its highlight or subpictures change.
    void recompositeOverlay();
    /// A frame buffer nobody else holds any more, so playback does not allocate and fault in
    /// 1.6 MB of fresh pages per picture.
    std::shared_ptr<VideoFrame> recycledFrame();

    Shared &s;
    PictureConverter m_converter;
    std::vector<std::shared_ptr<VideoFrame>> m_framePool;
    bool m_anchored = false;
    Clock::time_point m_anchorWall;
    int64_t m_anchorTicks = 0;
    int64_t m_lastTicks = NoTimestamp;
    Clock::time_point m_lastPresented;
    uint64_t m_rateSerial = 0;
    uint64_t m_anchorGeneration = 0;
    uint64_t m_overlaySerial = 0;
    // The last presented picture without its overlay, to redraw a still menu's highlight.
    std::shared_ptr<VideoFrame> m_clean;
    uint64_t m_cleanGeneration = 0;
    int64_t m_cleanTicks = 0;
    uint64_t m_cleanSegment = 0;
    /// Whether the picture on screen carries an overlay over the clean one.
    bool m_shownCovered = false;
};

} // namespace stillmark::media::engine
