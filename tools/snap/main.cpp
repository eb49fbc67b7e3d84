// stillmark-snap: a disc's titles and chapters as JSON, or frames at times of a title as image
// files (one, a batch, or a contact sheet), through the same engine the program plays with.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batchplan.h"
#include "grabber.h"
#include "info.h"
#include "largepages.h"
#include "options.h"
#include "resample.h"
#include "sheet.h"
#include "snapwriter.h"

using namespace stillmark;
using namespace stillmark::snap;

namespace
{

int fail(int code, const std::string &message)
{
    std::fprintf(stderr, "stillmark-snap: %s\n", message.c_str());
    return code;
}

int run(const Options &options)
{
    std::string error;
    if (!knowsImageType(options.output, error))
        return fail(2, error);
    FrameGrabber grabber;
    if (!grabber.open(options.disc, options.deinterlace, error))
        return fail(1, error);
    const auto &titles = grabber.disc().titles;
    if (size_t(options.title) > titles.size())
        return fail(1,
            "the disc has no title " + std::to_string(options.title) + " (it has " + std::to_string(titles.size())
                + ")");
    const media::TitleInfo &title = titles[size_t(options.title - 1)];
    std::vector<PlannedFrame> frames;
    if (!planFrames(options, title, frames, error))
        return fail(1, error);
    const media::DisplayAspect *aspect = options.discAspect ? &title.displayAspect : nullptr;

    if (options.mode == Options::Mode::Sheet) {
        std::vector<SheetCell> cells;
        for (const PlannedFrame &planned : frames) {
            const std::string time = positionText(planned.milliseconds, ':');
            const auto picture = grabber.grab(options.title, planned.frame, time, error);
            if (!picture)
                return fail(1, error);
            const RgbImage full = pictureOf(*picture, nullptr);
            const int width = options.thumbnailWidth;
            const int height = aspect ? displayHeight(width, *aspect)
                                      : std::max(1, int(std::lround(double(width) * full.height / full.width)));
            cells.push_back({ resample(full, width, height), time });
        }
        if (!writePicture(composeSheet(cells, options.sheetColumns, options.sheetRows), options.output, error))
            return fail(1, error);
        return 0;
    }

    std::vector<std::string> names { options.output };
    if (options.mode == Options::Mode::Batch && !nameFrames(options.output, title, frames, names, error))
        return fail(2, error);
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string time = options.mode == Options::Mode::Single ? options.times.front().text
                                                                       : positionText(frames[i].milliseconds, ':');
        const auto picture = grabber.grab(options.title, frames[i].frame, time, error);
        if (!picture || !writePicture(pictureOf(*picture, aspect), names[i], error))
            return fail(1, error);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    preferLargePages();
    Options options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return error.empty() ? usage() : fail(2, error);
    if (options.mode == Options::Mode::Info)
        return printInfo(options.disc);
    return run(options);
}
