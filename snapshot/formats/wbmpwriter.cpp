/*
 * Writes a picture as a one-bit WBMP: a short header, then rows of packed bits. Each pixel is
 * reduced to a grey value and set to black or white, and the difference is handed to neighbours
 * not yet visited. Two rows of errors carry this state, so pixels must be taken left to right and
 * rows top to bottom.
 */
#include <algorithm>
#include <vector>

#include "bytebuffer.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
// Seven bits a byte, highest group first, with the top bit set on all but the last: 720 becomes
// 0x85 0x50.
void putMultiByte(uint32_t value, ByteBuffer &out)
{
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.put8(static_cast<uint8_t>(bytes[--count] | 0x80));
    out.put8(bytes[0]);
}
}

void writeWbmp(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    out.put8(0); // type 0: black and white, uncompressed
    out.put8(0); // fixed header
    putMultiByte(static_cast<uint32_t>(image.width), out);
    putMultiByte(static_cast<uint32_t>(image.height), out);

    // Floyd-Steinberg error diffusion keeps the tones of a photograph, which a plain
    // threshold turns into black and white blotches. Errors are in 1/16 units.
    const int width = image.width;
    // Pixel x keeps its error at x + 1, so the spare cell at each end takes what falls outside the
    // row.
    std::vector<int> current(static_cast<std::size_t>(width) + 2, 0);
    std::vector<int> next(static_cast<std::size_t>(width) + 2, 0);
    std::vector<uint8_t> packed((static_cast<std::size_t>(width) + 7) / 8);
    for (int y = 0; y < image.height; ++y) {
        std::fill(packed.begin(), packed.end(), 0);
        std::fill(next.begin(), next.end(), 0);
        const uint8_t *src = image.row(y);
        for (int x = 0; x < width; ++x) {
            const int luma = (299 * src[x * 3] + 587 * src[x * 3 + 1] + 114 * src[x * 3 + 2] + 500) / 1000;
            const int wanted = luma * 16 + current[x + 1];
            const bool white = wanted >= 128 * 16;
            // With no error carried in, a grey of 100 gives 1600, below 2048, so black; the 1600
            // splits into 700, 300, 500 and 100.
            const int error = wanted - (white ? 255 * 16 : 0);
            if (white)
                packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            current[x + 2] += error * 7 / 16;
            next[x] += error * 3 / 16;
            next[x + 1] += error * 5 / 16;
            next[x + 2] += error / 16;
        }
        out.write(packed.data(), packed.size());
        std::swap(current, next);
    }
}
}
