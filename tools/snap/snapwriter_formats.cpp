#include "snapwriter.h"

#include <filesystem>

#include "imageformats.h"

namespace stillmark::snap {

bool writeSnapshot(const media::VideoFrame& frame, const std::string& path, std::string& error)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2 || !formatForExtension(extension.substr(1))) {
        error = "unknown image type '" + extension + "'";
        return false;
    }
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgb.resize(size_t(frame.width) * frame.height * 3);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* source = frame.pixels.data() + size_t(y) * frame.stride;
        uint8_t* target = image.rgb.data() + size_t(y) * frame.width * 3;
        for (int x = 0; x < frame.width; ++x, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    try {
        writeImage(image, path);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace stillmark::snap
