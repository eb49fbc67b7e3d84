/*
 * Prepares pictures and their source records for the image writers, and turns the exceptions of
 * those writers into a false or null result with a message. A picture goes out either whole
 * through writePicture() or row by row through the writer that startRows() returns; both carry the
 * same optional source.
 */
#include "snapwriter.h"

#include <cmath>
#include <filesystem>

#include "imageformats.h"
#include "resample.h"
#include "stillmark_version.h"

namespace stillmark::snap
{

bool knowsImageType(const std::string &path, std::string &error)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    // The length includes the dot, so "picture" and "picture." are both refused before the lookup.
    if (extension.size() < 2 || !formatForExtension(extension.substr(1))) {
        error = "unknown image type '" + extension + "'";
        return false;
    }
    return true;
}

// Rounds to the nearest row: 350 wide at 16:9 is 196.875, so 197. An aspect other than 16:9 counts
// as 4:3, and the result is at least 1 even for width 0.
int displayHeight(int width, media::DisplayAspect aspect)
{
    const bool wide = aspect == media::DisplayAspect::SixteenByNine;
    return std::max(1, int(std::lround(double(width) * (wide ? 9.0 / 16.0 : 3.0 / 4.0))));
}

RgbImage pictureOf(const media::VideoFrame &frame, const media::DisplayAspect *aspect)
{
    RgbImage image = rgbFromBgrx(frame.pixels.data(), frame.width, frame.height, size_t(frame.stride));
    // A 720x576 frame at 4:3 becomes 720x540; a null aspect keeps the stored size.
    if (aspect)
        return resample(image, image.width, displayHeight(image.width, *aspect));
    return image;
}

StillSource stillSourceOf(
    const media::DiscInfo &disc, const media::TitleInfo &title, std::optional<int64_t> frame, bool deinterlaced)
{
    StillSource source;
    source.program = "stillmark-snap " STILLMARK_VERSION_TEXT;
    source.volumeLabel = disc.volumeLabel;
    source.title = title.number;
    source.framesPerSecond = title.framesPerSecond;
    // Without a frame, the index and chapter keep the defaults of StillSource.
    if (frame) {
        source.frameIndex = *frame;
        source.chapter = title.chapterAt(*frame);
    }
    source.displayAspect = title.displayAspect == media::DisplayAspect::SixteenByNine ? "16:9" : "4:3";
    source.deinterlaced = deinterlaced;
    return source;
}

bool writePicture(const RgbImage &image, const std::string &path, const std::optional<StillSource> &source,
    std::string &error, bool durable)
{
    // On refusal `error` is already filled in.
    if (!knowsImageType(path, error))
        return false;
    try {
        WriteOptions options;
        options.source = source;
        options.durable = durable;
        writeImage(image, path, options);
        return true;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

bool writesRows(const std::string &path)
{
    return RowWriter::writesRows(formatForPath(path));
}

// Only a failure to start is caught here; what the writer throws for later rows reaches the
// caller.
std::unique_ptr<RowWriter> startRows(
    const std::string &path, int width, int height, const std::optional<StillSource> &source, std::string &error)
{
    try {
        WriteOptions options;
        options.source = source;
        return std::make_unique<RowWriter>(path, width, height, options);
    } catch (const std::exception &e) {
        error = e.what();
        return nullptr;
    }
}

} // namespace stillmark::snap
