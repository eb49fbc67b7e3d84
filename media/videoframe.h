#pragma once

#include <cstdint>
#include <vector>

namespace stillmark::media
{

/**
 * One decoded picture at the video's native size, as the screen shows it.
 *
 * Pixels are 32 bits each in B, G, R, X byte order (QImage::Format_RGB32 on a little-endian
 * machine), rows `stride` bytes apart. No aspect correction is applied. A default-constructed
 * frame is empty (width and height 0).
 */
struct VideoFrame
{
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> pixels;

    /// Increases by one for every frame the engine puts on screen (0 = never shown).
    uint64_t serial = 0;
    /// Title the frame belongs to (0 = a menu or the first-play program chain).
    int title = 0;
    /// Index of the frame within its title, counted from 0 at the title's start.
    int64_t frameIndex = 0;
    /// Nominal frames per second of the title: 25 (PAL) or 30 (NTSC, see MediaEngine).
    int framesPerSecond = 25;
    /// Presentation time within the title in seconds (frameIndex / framesPerSecond).
    double presentationTime = 0.0;

    bool isEmpty() const { return width <= 0 || height <= 0 || pixels.empty(); }
};

} // namespace stillmark::media
