#pragma once

#include <string>

#include "discinfo.h"
#include "rgbimage.h"
#include "videoframe.h"

namespace stillmark::snap
{

/// True when the extension of `path` names one of the image types; else false with a message.
bool knowsImageType(const std::string &path, std::string &error);

/// Height of a picture `width` wide shown at `aspect`: 720 gives 540 at 4:3 and 405 at 16:9.
int displayHeight(int width, media::DisplayAspect aspect);

/// The frame as the writers take it; with `aspect`, resized to that display aspect, width kept.
RgbImage pictureOf(const media::VideoFrame &frame, const media::DisplayAspect *aspect);

/// Writes the picture to `path` in the format its extension names. False with a message in
/// `error` when the type is unknown or writing fails.
bool writePicture(const RgbImage &image, const std::string &path, std::string &error);

} // namespace stillmark::snap
