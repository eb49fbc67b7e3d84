#include <cstdint>

#include "bytebuffer.h"
#include "dib.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
constexpr uint16_t metaSetWindowOrg = 0x020B;
constexpr uint16_t metaSetWindowExt = 0x020C;
constexpr uint16_t metaStretchDib = 0x0F43;
constexpr uint16_t metaEof = 0x0000;
constexpr uint32_t srcCopy = 0x00CC0020;
// Logical units per inch in the placeable header: one pixel each on a 96 dpi screen.
constexpr uint16_t unitsPerInch = 96;

void putPointRecord(uint16_t function, int16_t x, int16_t y, ByteBuffer &out)
{
    out.put32le(5); // size in 16-bit words
    out.put16le(function);
    out.put16le(static_cast<uint16_t>(y)); // parameters are stored last to first
    out.put16le(static_cast<uint16_t>(x));
}
}

void writeWmf(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    // Coordinates are signed 16-bit numbers.
    requireMaxSide(image, 32767, "WMF");
    // At most 32767 x 32767 pixels, so every size in 16-bit words fits 32 bits.
    const uint64_t stretchBytes = 28 + dib::infoHeaderSize + dib::bitsSize(image);
    const auto width = static_cast<uint16_t>(image.width);
    const auto height = static_cast<uint16_t>(image.height);
    // The placeable header, the records around the picture and the picture's bits.
    out.reserve(22 + 256 + stretchBytes);

    // Placeable header: gives readers the picture's size, which a plain WMF lacks.
    const uint16_t placeable[10] = { 0xCDD7, 0x9AC6, 0, 0, 0, width, height, unitsPerInch, 0, 0 };
    uint16_t checksum = 0;
    for (uint16_t word : placeable) {
        out.put16le(word);
        checksum ^= word;
    }
    out.put16le(checksum);

    const uint32_t stretchWords = static_cast<uint32_t>(stretchBytes / 2);
    const uint32_t headerWords = 9;
    const uint32_t totalWords = headerWords + 5 + 5 + stretchWords + 3;
    out.put16le(1); // in memory, not on disk
    out.put16le(headerWords);
    out.put16le(0x0300);
    out.put32le(totalWords);
    out.put16le(0); // no objects
    out.put32le(stretchWords);
    out.put16le(0);

    putPointRecord(metaSetWindowOrg, 0, 0, out);
    putPointRecord(metaSetWindowExt, static_cast<int16_t>(width), static_cast<int16_t>(height), out);

    out.put32le(stretchWords);
    out.put16le(metaStretchDib);
    out.put32le(srcCopy);
    out.put16le(0); // DIB_RGB_COLORS
    out.put16le(height); // source height
    out.put16le(width); // source width
    out.put16le(0); // source y
    out.put16le(0); // source x
    out.put16le(height); // destination height
    out.put16le(width); // destination width
    out.put16le(0); // destination y
    out.put16le(0); // destination x
    dib::putInfoHeader(image, out);
    dib::putBits(image, out);

    out.put32le(3);
    out.put16le(metaEof);
}
}
