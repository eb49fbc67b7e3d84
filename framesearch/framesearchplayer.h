#pragma once

#include <cstdint>
#include <functional>

#include <QImage>

/// One frame a search grabbed: the picture as a snapshot takes it, and where it lies.
struct SearchFrame
{
    QImage picture;
    /// Title of the frame (0 in a menu) and its number in the title, counted from 0.
    int title = 0;
    int64_t frameIndex = -1;
    int framesPerSecond = 25;
    /// How sharp the frame looks (higher is sharper), measured before geometry and flips.
    double sharpness = 0.0;
};

/// What the Find Frame dialog needs of the main window's player while it searches. The
/// player stays paused throughout: the search steps it one exact frame at a time.
class FrameSearchPlayer
{
public:
    virtual ~FrameSearchPlayer() = default;
    /// Asks for the frame `delta` frames from the one on screen (or from a step still on its
    /// way), exactly. False when refused: past either end of the title, in a menu, no picture.
    virtual bool stepFrame(int delta) = 0;
    /// True while the last step has neither shown its frame nor failed.
    virtual bool stepInProgress() const = 0;
    /// Brings the frame on screen into the main view's picture, geometry and flips applied.
    virtual SearchFrame captureFrame() = 0;
    /// `handler` runs on the UI thread whenever a new frame reaches the screen; an empty one
    /// stops that.
    virtual void setFrameShownHandler(std::function<void()> handler) = 0;
};
