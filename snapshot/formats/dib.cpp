#include "dib.h"

#include <vector>

namespace stillmark::dib
{
std::size_t rowBytes(int width)
{
    return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

std::size_t bitsSize(const RgbImage &image)
{
    return rowBytes(image.width) * static_cast<std::size_t>(image.height);
}

void putInfoHeader(const RgbImage &image, ByteBuffer &out)
{
    out.put32le(infoHeaderSize);
    out.put32le(static_cast<uint32_t>(image.width));
    out.put32le(static_cast<uint32_t>(image.height)); // positive: bottom-up
    out.put16le(1); // planes
    out.put16le(24); // bits per pixel
    out.put32le(0); // BI_RGB
    out.put32le(static_cast<uint32_t>(bitsSize(image)));
    out.put32le(pixelsPerMetre);
    out.put32le(pixelsPerMetre);
    out.put32le(0); // colours used
    out.put32le(0); // important colours
}

void putBits(const RgbImage &image, ByteBuffer &out)
{
    std::vector<uint8_t> row(rowBytes(image.width), 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t *src = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            row[x * 3] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3];
        }
        out.write(row.data(), row.size());
    }
}
}
