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
}
