#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "discinfo.h"
#include "rgbimage.h"
#include "rowwriter.h"
#include "stillsource.h"
#include "videoframe.h"

namespace stillmark::snap
{

/// True when the extension of `path` names one of the image types; else false with a message.
bool knowsImageType(const std::string &path, std::string &error);

/// Height of a picture `width` wide shown at `aspect`: 720 gives 540 at 4:3 and 405 at 16:9.
int displayHeight(int width, media::DisplayAspect aspect);

/// The frame as the writers take it; with `aspect`, resized to that display aspect, width kept.
RgbImage pictureOf(const media::VideoFrame &frame, const media::DisplayAspect *aspect);

/// Where a picture of `title` comes from: the frame `frame` of it, or (without one) a picture of
/// many of its frames, such as a sheet. Names the disc by its volume label only, never its path.
StillSource stillSourceOf(
    const media::DiscInfo &disc, const media::TitleInfo &title, std::optional<int64_t> frame, bool deinterlaced);

/// Writes the picture to `path` in the format its extension names, recording `source` where
/// the type can hold it; `durable` flushes the file to disk before it takes its name. False
/// with a message in `error` when the type is unknown or writing fails.
bool writePicture(const RgbImage &image, const std::string &path, const std::optional<StillSource> &source,
    std::string &error, bool durable = true);

/// Whether pictures of the type `path` names are written row by row (see startRows).
bool writesRows(const std::string &path);

/// Starts writing a picture of `width` x `height` to `path` row by row, recording `source`
/// where the type can hold it; null with a message in `error` when the file cannot be made.
std::unique_ptr<RowWriter> startRows(
    const std::string &path, int width, int height, const std::optional<StillSource> &source, std::string &error);

} // namespace stillmark::snap
