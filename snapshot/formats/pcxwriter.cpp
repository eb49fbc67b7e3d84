#include <vector>

#include "bytebuffer.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
// A count byte carries at most 63 in its low six bits; a single byte whose two top bits
// are set would read as a count, so it too goes out as a run of one.
void encodeRun(const uint8_t *data, std::size_t size, ByteBuffer &out)
{
    std::size_t i = 0;
    while (i < size) {
        const uint8_t value = data[i];
        std::size_t run = 1;
        while (i + run < size && run < 63 && data[i + run] == value)
            ++run;
        if (run > 1 || value >= 0xC0)
            out.put8(static_cast<uint8_t>(0xC0 | run));
        out.put8(value);
        i += run;
    }
}
}

void writePcx(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    // The line length must be even and fit 16 bits.
    requireMaxSide(image, 65534, "PCX");
    const int bytesPerLine = (image.width + 1) & ~1;

    out.put8(0x0A); // ZSoft
    out.put8(5); // version 3.0 and later, 24-bit capable
    out.put8(1); // run-length encoded
    out.put8(8); // bits per sample in each plane
    out.put16le(0);
    out.put16le(0);
    out.put16le(static_cast<uint16_t>(image.width - 1));
    out.put16le(static_cast<uint16_t>(image.height - 1));
    out.put16le(72);
    out.put16le(72);
    const uint8_t zeros[54] = {};
    out.write(zeros, 48); // 16-colour palette, unused at 24 bits
    out.put8(0);
    out.put8(3); // planes: red, green, blue
    out.put16le(static_cast<uint16_t>(bytesPerLine));
    out.put16le(1); // colour palette interpretation
    out.put16le(0);
    out.put16le(0);
    out.write(zeros, 54);

    std::vector<uint8_t> plane(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *src = image.row(y);
        for (int channel = 0; channel < 3; ++channel) {
            for (int x = 0; x < image.width; ++x)
                plane[x] = src[x * 3 + channel];
            // Each plane line on its own: readers that decode line by line need runs not
            // to cross a line's end.
            encodeRun(plane.data(), plane.size(), out);
        }
    }
}
}
