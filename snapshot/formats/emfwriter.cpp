#include <cstdint>

#include "bytebuffer.h"
#include "dib.h"
#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
constexpr uint32_t emrHeader = 1;
constexpr uint32_t emrEof = 14;
constexpr uint32_t emrStretchDiBits = 81;
constexpr uint32_t emfSignature = 0x464D4520; // " EMF"
constexpr uint32_t srcCopy = 0x00CC0020;
constexpr uint32_t headerSize = 108;
constexpr uint32_t stretchFixedSize = 80;
constexpr uint32_t eofSize = 20;

// The reference device: a 1920 x 1080 screen at 96 dpi. Readers scale the frame
// (in 0.01 mm) by it, so the picture shows at one pixel per screen pixel.
constexpr int32_t deviceWidth = 1920;
constexpr int32_t deviceHeight = 1080;

void putRect(int32_t left, int32_t top, int32_t right, int32_t bottom, ByteBuffer &out)
{
    out.put32le(static_cast<uint32_t>(left));
    out.put32le(static_cast<uint32_t>(top));
    out.put32le(static_cast<uint32_t>(right));
    out.put32le(static_cast<uint32_t>(bottom));
}

int32_t hundredthsOfMm(int32_t pixels)
{
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * 2540 / 96);
}
}

void writeEmf(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    const uint64_t bitsSize = dib::bitsSize(image);
    const uint64_t stretchSize = stretchFixedSize + dib::infoHeaderSize + bitsSize;
    const uint64_t fileSize = headerSize + stretchSize + eofSize;
    if (fileSize > UINT32_MAX || image.width > 1000000 || image.height > 1000000)
        throw InvalidArgument("The picture is too large for an EMF file.");
    const int32_t width = image.width;
    const int32_t height = image.height;

    out.reserve(fileSize);
    out.put32le(emrHeader);
    out.put32le(headerSize);
    putRect(0, 0, width - 1, height - 1, out); // bounds in device pixels, inclusive
    putRect(0, 0, hundredthsOfMm(width) - 1, hundredthsOfMm(height) - 1, out);
    out.put32le(emfSignature);
    out.put32le(0x00010000); // version
    out.put32le(static_cast<uint32_t>(fileSize));
    out.put32le(3); // records
    out.put16le(1); // handles: entry 0 is reserved, so never less than one
    out.put16le(0); // reserved
    out.put32le(0); // no description
    out.put32le(0);
    out.put32le(0); // no palette
    out.put32le(deviceWidth);
    out.put32le(deviceHeight);
    out.put32le(508); // the device in millimetres (1920 px at 96 dpi)
    out.put32le(286);
    out.put32le(0); // no pixel format
    out.put32le(0);
    out.put32le(0); // no OpenGL records
    out.put32le(508000); // the device in micrometres
    out.put32le(285750);

    out.put32le(emrStretchDiBits);
    out.put32le(static_cast<uint32_t>(stretchSize));
    putRect(0, 0, width - 1, height - 1, out);
    out.put32le(0); // destination x, y
    out.put32le(0);
    out.put32le(0); // source x, y
    out.put32le(0);
    out.put32le(static_cast<uint32_t>(width));
    out.put32le(static_cast<uint32_t>(height));
    out.put32le(stretchFixedSize); // offset of the BITMAPINFOHEADER within the record
    out.put32le(dib::infoHeaderSize);
    out.put32le(stretchFixedSize + dib::infoHeaderSize);
    out.put32le(static_cast<uint32_t>(bitsSize));
    out.put32le(0); // DIB_RGB_COLORS
    out.put32le(srcCopy);
    out.put32le(static_cast<uint32_t>(width));
    out.put32le(static_cast<uint32_t>(height));
    dib::putInfoHeader(image, out);
    dib::putBits(image, out);

    out.put32le(emrEof);
    out.put32le(eofSize);
    out.put32le(0); // no palette entries
    out.put32le(16); // where they would start
    out.put32le(eofSize);
}
}
