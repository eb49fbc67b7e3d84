#include <string>

#include "bytebuffer.h"
#include "writers.h"

namespace stillmark::writers
{
void writePnm(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    out.reserve(header.size() + image.rgb.size());
    out.write(header.data(), header.size());
    out.write(image.rgb.data(), image.rgb.size());
}
}
