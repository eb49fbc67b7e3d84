#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stillmark
{
/// A picture as the writers take it: 8-bit R, G, B samples, rows top to bottom, tightly
/// packed (a row is width * 3 bytes). A plain value; nothing checks it until it is written.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t *row(int y) const
    {
        return rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    }
};

/// A picture from 32-bit pixels laid out as bytes B, G, R, X (what the decoder's frames
/// and the screen's pictures hold on this platform), `stride` bytes a row.
inline RgbImage rgbFromBgrx(const uint8_t *pixels, int width, int height, std::size_t stride)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t *source = pixels + static_cast<std::size_t>(y) * stride;
        uint8_t *target = image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (int x = 0; x < width; ++x, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    return image;
}
}
