#include "bytebuffer.h"
#include "writers.h"

namespace stillmark::writers
{
void writeDcx(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    constexpr uint32_t magic = 987654321;
    // Room for 1023 page offsets and the zero that ends the list.
    constexpr uint32_t tableEntries = 1024;
    constexpr uint32_t firstPage = 4 + tableEntries * 4;

    out.put32le(magic);
    out.put32le(firstPage);
    out.seek(firstPage);
    writePcx(image, options, out);
}
}
