/*
 * Writes a picture as a binary PPM: a short text header, then the R, G, B bytes unchanged, either
 * whole into a buffer or row by row into a sink. Both ways take the header from one function, so
 * they begin a file alike.
 */
#include <string>

#include "bytebuffer.h"
#include "rowencoder.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
std::string header(int width, int height)
{
    // A picture of 720 x 576 gives "P6\n720 576\n255\n"; 255 is the largest sample value.
    return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

class PnmRows : public RowEncoder
{
public:
    PnmRows(int width, ByteSink &sink)
        : m_rowBytes(std::size_t(width) * 3)
        , m_sink(sink)
    { }
    void write(const uint8_t *rgb, int count) override { m_sink.write({ rgb, m_rowBytes * std::size_t(count) }); }
    void finish() override { }

private:
    std::size_t m_rowBytes;
    ByteSink &m_sink;
};
}

void writePnm(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    const std::string text = header(image.width, image.height);
    out.reserve(text.size() + image.rgb.size());
    out.write(text.data(), text.size());
    out.write(image.rgb.data(), image.rgb.size());
}

std::unique_ptr<RowEncoder> pnmRows(int width, int height, const WriteOptions &, const SourceBlocks &, ByteSink &sink)
{
    const std::string text = header(width, height);
    // The header goes out before the encoder exists, so PnmRows has only pixels to write.
    sink.write({ reinterpret_cast<const uint8_t *>(text.data()), text.size() });
    return std::make_unique<PnmRows>(width, sink);
}
}
