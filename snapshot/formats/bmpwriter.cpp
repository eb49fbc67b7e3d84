#include <cstdint>

#include "bytebuffer.h"
#include "dib.h"
#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
void writeBmp(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    constexpr std::size_t fileHeaderSize = 14;
    const std::size_t fileSize = fileHeaderSize + dib::infoHeaderSize + dib::bitsSize(image);
    if (fileSize > UINT32_MAX)
        throw InvalidArgument("The picture is too large for a BMP file.");

    out.reserve(fileSize);
    out.write("BM", 2);
    out.put32le(static_cast<uint32_t>(fileSize));
    out.put32le(0); // reserved
    out.put32le(fileHeaderSize + dib::infoHeaderSize);
    dib::putInfoHeader(image, out);
    dib::putBits(image, out);
}
}
