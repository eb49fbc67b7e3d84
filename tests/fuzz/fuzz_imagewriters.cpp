#include "fuzztargets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytebuffer.h"
#include "imageformats.h"

int fuzzImageWriters(const uint8_t *data, size_t size)
{
    using namespace stillmark;
    if (size < 4)
        return 0;
    const auto formats = formatTable();
    const ImageFormat &format = formats[data[0] % formats.size()];
    // Sizes from 0 to 255 in each direction, 0 included: an empty picture must be refused cleanly.
    RgbImage image;
    image.width = data[1];
    image.height = data[2];
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    for (size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = data[3 + i % (size - 3)];
    std::vector<uint8_t> whole;
    try {
        whole = encodeImage(image, format);
    } catch (...) {
        // Refusing a picture the type cannot hold is the contract; crashing is not.
        return 0;
    }
    if (!format.rows)
        return 0;
    // Written row by row in runs the input chooses, the file is the one written whole.
    ByteBuffer file;
    BufferSink sink(file);
    auto encoder = format.rows(image.width, image.height, defaultWriteOptions, {}, sink);
    for (int y = 0, k = 0; y < image.height; ++k) {
        const int run = std::min(image.height - y, 1 + data[3 + size_t(k) % (size - 3)] % 17);
        encoder->write(image.row(y), run);
        y += run;
    }
    encoder->finish();
    if (file.bytes() != whole)
        std::abort();
    return 0;
}
