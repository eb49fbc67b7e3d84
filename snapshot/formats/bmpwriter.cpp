#include <cstdint>
#include <vector>

#include "bytebuffer.h"
#include "dib.h"
#include "errors.h"
#include "rowencoder.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t bitsOffset = fileHeaderSize + dib::infoHeaderSize;

/// The file's headers; throws InvalidArgument when its size does not fit them.
ByteBuffer headers(int width, int height)
{
    const std::size_t fileSize = bitsOffset + dib::bitsSize(width, height);
    if (fileSize > UINT32_MAX)
        throw InvalidArgument("The picture is too large for a BMP file.");
    ByteBuffer out;
    out.write("BM", 2);
    out.put32le(static_cast<uint32_t>(fileSize));
    out.put32le(0); // reserved
    out.put32le(bitsOffset);
    dib::putInfoHeader(width, height, out);
    return out;
}

// The rows are stored bottom first: each goes straight to its place in the file, whose size
// is known from the start.
class BmpRows : public RowEncoder
{
public:
    BmpRows(int width, int height, ByteSink &sink)
        : m_width(width)
        , m_next(height)
        , m_row(dib::rowBytes(width), 0)
        , m_sink(sink)
    { }
    void write(const uint8_t *rgb, int count) override
    {
        for (int k = 0; k < count; ++k, rgb += std::size_t(m_width) * 3) {
            dib::storeRow(rgb, m_width, m_row.data());
            --m_next;
            m_sink.writeAt(bitsOffset + uint64_t(m_next) * m_row.size(), m_row);
        }
    }
    void finish() override { }

private:
    int m_width;
    /// Counts down: the row just written, from the top, stored after the one written next.
    int m_next;
    std::vector<uint8_t> m_row;
    ByteSink &m_sink;
};
}

void writeBmp(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    out = headers(image.width, image.height);
    out.reserve(bitsOffset + dib::bitsSize(image));
    dib::putBits(image, out);
}

std::unique_ptr<RowEncoder> bmpRows(int width, int height, const WriteOptions &, const SourceBlocks &, ByteSink &sink)
{
    sink.writeAt(0, headers(width, height).bytes());
    return std::make_unique<BmpRows>(width, height, sink);
}
}
