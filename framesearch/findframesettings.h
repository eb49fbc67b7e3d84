#pragma once

/// What the Find Frame dialog reads when it opens and writes back on OK.
struct FindFrameSettings
{
    /// How many frames a search grabs.
    int FramesNumb = 10;
    /// Grabs per second of real time.
    int FramesPerSec = 25;
    /// Thumbnail size in pixels.
    int PreviewWidth = 300;
    int PreviewHeight = 300;
};
