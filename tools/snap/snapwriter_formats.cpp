#include "snapwriter.h"

#include <cmath>
#include <filesystem>

#include "imageformats.h"
#include "resample.h"

namespace stillmark::snap
{

bool knowsImageType(const std::string &path, std::string &error)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() < 2 || !formatForExtension(extension.substr(1))) {
        error = "unknown image type '" + extension + "'";
        return false;
    }
    return true;
}

int displayHeight(int width, media::DisplayAspect aspect)
{
    const bool wide = aspect == media::DisplayAspect::SixteenByNine;
    return std::max(1, int(std::lround(double(width) * (wide ? 9.0 / 16.0 : 3.0 / 4.0))));
}

RgbImage pictureOf(const media::VideoFrame &frame, const media::DisplayAspect *aspect)
{
    RgbImage image = rgbFromBgrx(frame.pixels.data(), frame.width, frame.height, size_t(frame.stride));
    if (aspect)
        return resample(image, image.width, displayHeight(image.width, *aspect));
    return image;
}

bool writePicture(const RgbImage &image, const std::string &path, std::string &error)
{
    if (!knowsImageType(path, error))
        return false;
    try {
        writeImage(image, path);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace stillmark::snap
