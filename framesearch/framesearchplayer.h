#pragma once

#include <QImage>

/// What the Find Frame dialog needs of the main window's player while it searches.
class FrameSearchPlayer
{
public:
    virtual ~FrameSearchPlayer() = default;
    /// Sets the engine's direction and rate.
    virtual void playAdvanced(bool forward, double rate) = 0;
    /// The Play/Pause button: starts a paused player at the search rate.
    virtual void playPause() = 0;
    /// The Play/Pause button when the player plays; a player that has stopped meanwhile (the
    /// disc ended) is left alone rather than started again.
    virtual void pauseIfPlaying() = 0;
    /// Brings the frame on screen into the main view's picture, geometry and flips applied,
    /// and returns that picture.
    virtual QImage captureFrame() = 0;
};
