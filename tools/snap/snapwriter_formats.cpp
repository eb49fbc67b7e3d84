#include "snapwriter.h"

#include <filesystem>

#include "imageformats.h"

namespace stillmark::snap
{

bool writeSnapshot(const media::VideoFrame &frame, const std::string &path, std::string &error)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2 || !formatForExtension(extension.substr(1))) {
        error = "unknown image type '" + extension + "'";
        return false;
    }
    const RgbImage image = rgbFromBgrx(frame.pixels.data(), frame.width, frame.height, size_t(frame.stride));
    try {
        writeImage(image, path);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace stillmark::snap
