#include "fuzztargets.h"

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
    try {
        (void)encodeImage(image, format);
    } catch (...) {
        // Refusing a picture the type cannot hold is the contract; crashing is not.
    }
    return 0;
}
