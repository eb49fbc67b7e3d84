/*
 * Lays out a picture as a 24-bit bitmap: putInfoHeader describes it, then putBits passes each row
 * through storeRow into one reused buffer and appends it, with rowBytes fixing the stride that
 * both rely on.
 */
#include "dib.h"

#include <vector>

namespace stillmark::dib
{
std::size_t rowBytes(int width)
{
    // Rounds up to a multiple of four: width 5 gives 15 bytes, 15 + 3 = 18, and clearing the low
    // two bits leaves 16.
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

std::size_t bitsSize(const RgbImage &image)
{
    return bitsSize(image.width, image.height);
}

std::size_t bitsSize(int width, int height)
{
    return rowBytes(width) * static_cast<std::size_t>(height);
}

void putInfoHeader(const RgbImage &image, ByteBuffer &out)
{
    putInfoHeader(image.width, image.height, out);
}

void putInfoHeader(int width, int height, ByteBuffer &out)
{
    out.put32le(infoHeaderSize);
    out.put32le(static_cast<uint32_t>(width));
    out.put32le(static_cast<uint32_t>(height)); // positive: bottom-up
    out.put16le(1); // planes
    out.put16le(24); // bits per pixel
    out.put32le(0); // BI_RGB
    out.put32le(static_cast<uint32_t>(bitsSize(width, height)));
    out.put32le(pixelsPerMetre);
    out.put32le(pixelsPerMetre);
    out.put32le(0); // colours used
    out.put32le(0); // important colours
}

void putBits(const RgbImage &image, ByteBuffer &out)
{
    // Zeroed once is enough, as storeRow never touches the padding.
    std::vector<uint8_t> row(rowBytes(image.width), 0);
    for (int y = image.height - 1; y >= 0; --y) {
        storeRow(image.row(y), image.width, row.data());
        out.write(row.data(), row.size());
    }
}

void storeRow(const uint8_t *rgb, int width, uint8_t *stored)
{
    for (int x = 0; x < width; ++x) {
        // The two buffers must not overlap: this store would destroy the red value read two lines
        // on.
        stored[x * 3] = rgb[x * 3 + 2];
        stored[x * 3 + 1] = rgb[x * 3 + 1];
        stored[x * 3 + 2] = rgb[x * 3];
    }
}
}
