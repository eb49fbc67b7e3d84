#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

namespace detail
{
inline void bgrxRowToRgb(const uint8_t *source, uint8_t *target, int width, int from)
{
    source += static_cast<std::size_t>(from) * 4;
    target += static_cast<std::size_t>(from) * 3;
    for (int x = from; x < width; ++x, source += 4, target += 3) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
    }
}

#if defined(__x86_64__)
/// Four pixels a step with one byte shuffle: a still's conversion is otherwise a byte loop
/// over 1.6 MB that costs as much as decoding the picture's last frames.
__attribute__((target("ssse3"))) inline void bgrxRowToRgbShuffled(const uint8_t *source, uint8_t *target, int width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // Each step stores 16 bytes for the 12 it fills, the last of them in the pixel after the
    // four; the row's last pixels go the plain way so that nothing is written past the row.
    for (; x + 6 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + static_cast<std::size_t>(x) * 3),
            _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + static_cast<std::size_t>(x) * 4)), order));
    bgrxRowToRgb(source, target, width, x);
}
#endif
} // namespace detail

/// A picture from 32-bit pixels laid out as bytes B, G, R, X (what the decoder's frames
/// and the screen's pictures hold on this platform), `stride` bytes a row.
inline RgbImage rgbFromBgrx(const uint8_t *pixels, int width, int height, std::size_t stride)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t *source = pixels + static_cast<std::size_t>(y) * stride;
        uint8_t *target = image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
#if defined(__x86_64__)
        if (shuffle) {
            detail::bgrxRowToRgbShuffled(source, target, width);
            continue;
        }
#endif
        detail::bgrxRowToRgb(source, target, width, 0);
    }
    return image;
}
}
