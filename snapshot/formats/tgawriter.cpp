#include <cstring>

#include "bytebuffer.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
bool samePixel(const uint8_t *a, const uint8_t *b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void putPixel(const uint8_t *rgb, ByteBuffer &out)
{
    const uint8_t bgr[3] = { rgb[2], rgb[1], rgb[0] };
    out.write(bgr, 3);
}

// Packets stay within one row: TGA 2.0 forbids runs across lines and some readers
// decode row by row.
void encodeRow(const uint8_t *row, int width, ByteBuffer &out)
{
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && samePixel(row + (x + run) * 3, row + x * 3))
            ++run;
        if (run > 1) {
            out.put8(static_cast<uint8_t>(0x80 | (run - 1)));
            putPixel(row + x * 3, out);
            x += run;
            continue;
        }
        // A raw packet runs until two equal neighbours start a worthwhile run.
        int count = 1;
        while (x + count < width && count < 128
            && !(x + count + 1 < width && samePixel(row + (x + count) * 3, row + (x + count + 1) * 3)))
            ++count;
        out.put8(static_cast<uint8_t>(count - 1));
        for (int i = 0; i < count; ++i)
            putPixel(row + (x + i) * 3, out);
        x += count;
    }
}
}

void writeTga(const RgbImage &image, const WriteOptions &, ByteBuffer &out)
{
    requireMaxSide(image, 65535, "TGA");
    out.put8(0); // no image ID
    out.put8(0); // no colour map
    out.put8(10); // run-length encoded true colour
    const uint8_t noColourMap[5] = {};
    out.write(noColourMap, sizeof(noColourMap));
    out.put16le(0); // x origin
    out.put16le(0); // y origin
    out.put16le(static_cast<uint16_t>(image.width));
    out.put16le(static_cast<uint16_t>(image.height));
    out.put8(24);
    // No alpha bits; origin at the top left. ImageMagick reads a bottom-left file into an
    // upside-down picture marked with an orientation that most of its users never apply.
    out.put8(0x20);

    for (int y = 0; y < image.height; ++y)
        encodeRow(image.row(y), image.width, out);

    // TGA 2.0 footer without extension or developer areas.
    out.put32le(0);
    out.put32le(0);
    const char signature[] = "TRUEVISION-XFILE.";
    out.write(signature, sizeof(signature)); // with its terminating zero
}
}
