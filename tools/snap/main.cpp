// stillmark-snap: a disc's titles and chapters as JSON, or frames at times of a title as image
// files (one, a batch, or a contact sheet), through the same engine the program plays with;
// or what a still records of where it came from.

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batchplan.h"
#include "batchwriter.h"
#include "grabber.h"
#include "info.h"
#include "largepages.h"
#include "options.h"
#include "probe.h"
#include "resample.h"
#include "sharpest.h"
#include "sheet.h"
#include "sheetbands.h"
#include "showsource.h"
#include "snapwriter.h"
#include "stillmark_version.h"

using namespace stillmark;
using namespace stillmark::snap;

namespace
{

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal)
{
    stopSignal = signal;
}

/// Interrupt and terminate stop a batch between frames instead of killing it mid-file.
void watchForStop()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested()
{
    return stopSignal != 0;
}

int fail(int code, const std::string &message)
{
    std::fprintf(stderr, "stillmark-snap: %s\n", message.c_str());
    return code;
}

/// What a reading thread does with the `index`th planned frame once it is taken: 0, or the exit
/// status that ends the run with `failure`.
using Deliver = std::function<int(size_t index, const PickedFrame &picked, std::string &failure)>;
using Take = std::function<PickedFrame(FrameGrabber &from, size_t index, std::string &failure)>;
/// Holds a reading thread back before it takes the `index`th frame, until the frame may be
/// taken or `givingUp` says the reading ends.
using Gate = std::function<void(size_t index, const std::function<bool()> &givingUp)>;

// Short enough to even out the threads, long enough that one engine walks forwards.
constexpr size_t RunLength = 8;

/// Takes `count` frames with the grabbers, one thread each, and hands every one to `deliver`
/// on the thread that took it. Each thread takes the next run of a few frames in time order
/// as it finishes its last, so a slower engine holds none of the others up at the end; a stop
/// asked for ends every thread at its next frame. A `gate` keeps the threads from running too
/// far ahead of each other. Returns 0, or the status of the first failure with its message in
/// `error`.
int readInRuns(const std::vector<FrameGrabber *> &grabbers, size_t count, const Take &take, const Deliver &deliver,
    std::string &error, const Gate &gate = {})
{
    std::atomic<size_t> nextRun = 0;
    std::mutex failureMutex;
    int failureStatus = 0;
    std::atomic<bool> failed = false;
    auto readRuns = [&](FrameGrabber &from) {
        std::string failure;
        int status = 0;
        for (size_t begin = nextRun++ * RunLength; begin < count && status == 0; begin = nextRun++ * RunLength) {
            for (size_t i = begin; i < std::min(count, begin + RunLength) && !stopRequested() && !failed; ++i) {
                if (gate) {
                    gate(i, [&] { return stopRequested() || failed; });
                    if (stopRequested() || failed)
                        break;
                }
                const PickedFrame picked = take(from, i, failure);
                status = !picked.picture ? (from.scrambled() ? 3 : 1) : deliver(i, picked, failure);
                if (status != 0)
                    break;
            }
            if (stopRequested() || failed)
                break;
        }
        if (status != 0) {
            std::lock_guard lock(failureMutex);
            // The first failure is the one reported; the other threads stop at their next frame.
            if (!failed.exchange(true)) {
                failureStatus = status;
                error = failure;
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t k = 1; k < grabbers.size(); ++k)
        threads.emplace_back(readRuns, std::ref(*grabbers[k]));
    readRuns(*grabbers.front());
    for (std::thread &thread : threads)
        thread.join();
    return failureStatus;
}

int run(const Options &options)
{
    std::string error;
    if (!knowsImageType(options.output, error))
        return fail(2, error);
    FrameGrabber grabber;
    if (!grabber.open(options.disc, options.deinterlace, error))
        return grabber.damaged() ? fail(4, "the navigation data of the disc at " + options.disc + " is damaged")
                                 : fail(1, error);
    const auto &titles = grabber.disc().titles;
    if (size_t(options.title) > titles.size())
        return fail(1,
            "the disc has no title " + std::to_string(options.title) + " (it has " + std::to_string(titles.size())
                + ")");
    const media::TitleInfo &title = titles[size_t(options.title - 1)];
    if (title.damaged())
        return fail(4,
            "the disc's navigation data is damaged in title " + std::to_string(options.title) + " (" + title.damage
                + ")");
    std::vector<PlannedFrame> frames;
    if (!planFrames(options, title, frames, error))
        return fail(1, error);
    const media::DisplayAspect *aspect = options.discAspect ? &title.displayAspect : nullptr;
    // Without a frame: a sheet, a picture of many.
    auto sourceOf = [&](std::optional<int64_t> frame) -> std::optional<StillSource> {
        if (!options.recordSource)
            return std::nullopt;
        return stillSourceOf(grabber.disc(), title, frame, options.deinterlace);
    };

    // The frame written for a planned one: itself, or with --sharpest the sharpest near it.
    auto takeWith = [&](FrameGrabber &from, const PlannedFrame &planned, const std::string &time,
                        std::string &failure) -> PickedFrame {
        if (options.sharpest == 0)
            return { from.grab(options.title, planned.frame, time, failure), planned.frame };
        return grabSharpest(from, options.title, planned.frame, title.lengthFrames, options.sharpest, time, failure);
    };
    auto take
        = [&](const PlannedFrame &planned, const std::string &time) { return takeWith(grabber, planned, time, error); };
    // Where the frame written lies: the time asked for names it, unless another frame was chosen.
    auto millisecondsOf = [&](const PlannedFrame &planned, const PickedFrame &picked) {
        return options.sharpest == 0 ? planned.milliseconds : picked.frame * 1000 / title.framesPerSecond;
    };

    const bool sheet = options.mode == Options::Mode::Sheet;
    const bool batch = options.mode == Options::Mode::Batch;
    // A sheet goes to its file a band at a time where its type is written row by row, else
    // whole from a canvas.
    std::optional<SheetCanvas> canvas;
    std::unique_ptr<RowWriter> sheetRows;
    int thumbHeight = 0;
    if (sheet) {
        // The sheet's size is known before any frame is read: one too large is refused at once.
        const int width = options.thumbnailWidth;
        const int storedWidth = title.width > 0 ? title.width : 720;
        const int storedHeight = title.height > 0 ? title.height : (title.framesPerSecond == 30 ? 480 : 576);
        thumbHeight = aspect ? displayHeight(width, *aspect)
                             : std::max(1, int(std::lround(double(width) * storedHeight / storedWidth)));
        const auto [sheetWidth, sheetHeight] = sheetSize(options.sheetColumns, options.sheetRows, width, thumbHeight);
        const bool streamed = writesRows(options.output);
        if (!streamed && sheetWidth * sheetHeight > MaxSheetPixels)
            return fail(2,
                "a sheet of " + std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight)
                    + " pixels is too large (at most " + std::to_string(MaxSheetPixels / 1'000'000)
                    + " million); give fewer columns or rows, or a smaller --width");
        if (std::string refusal = sizeRefusal(options.output, int(sheetWidth), int(sheetHeight)); !refusal.empty())
            return fail(2, refusal);
        // Started now, so a file that cannot be made fails before the frames are read.
        if (streamed) {
            sheetRows = startRows(options.output, int(sheetWidth), int(sheetHeight), sourceOf(std::nullopt), error);
            if (!sheetRows)
                return fail(1, error);
        } else {
            canvas.emplace(options.sheetColumns, options.sheetRows, width, thumbHeight);
        }
    }

    std::vector<std::string> names { options.output };
    if (batch && !nameFrames(options.output, title, frames, names, error))
        return fail(2, error);
    if (!batch && !sheet) {
        const PickedFrame picked = take(frames.front(), options.times.front().text);
        if (!picked.picture)
            return fail(grabber.scrambled() ? 3 : 1, error);
        if (!writePicture(pictureOf(*picked.picture, aspect), names.front(), sourceOf(picked.frame), error))
            return fail(1, error);
        return 0;
    }

    // Batches and sheets read their frames with one engine per core, each taking the next run
    // of frames in time order; a batch writes on every core while the next frames are read. A
    // stop asked for half-way ends a batch with the files begun, all whole. A drive reads with
    // one engine: two would make its head jump between their places.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::error_code ignored;
    const bool drive = std::filesystem::is_block_file(options.disc, ignored);
    const size_t readers = drive ? 1 : std::min<size_t>({ cores, 4, std::max<size_t>(1, frames.size() / 16) });
    std::vector<std::unique_ptr<FrameGrabber>> extra;
    std::vector<FrameGrabber *> grabbers { &grabber };
    for (size_t k = 1; k < readers; ++k) {
        auto more = std::make_unique<FrameGrabber>();
        std::string unused;
        if (!more->open(options.disc, options.deinterlace, unused))
            break;
        grabbers.push_back(more.get());
        extra.push_back(std::move(more));
    }
    watchForStop();
    const Take takeIndex = [&](FrameGrabber &from, size_t i, std::string &failure) {
        return takeWith(from, frames[i], positionText(frames[i].milliseconds, ':'), failure);
    };

    if (sheet) {
        // The readers keep at most a band and a run each of thumbnails ahead of the band being
        // written; without the bound, one engine stuck on a slow seek would let the others
        // fill memory with the rest of the sheet.
        std::optional<SheetBands> bands;
        if (sheetRows)
            bands.emplace(options.sheetColumns, options.sheetRows, options.thumbnailWidth, thumbHeight,
                size_t(options.sheetColumns) + RunLength * grabbers.size(), [&](const uint8_t *rgb, int count) {
                    // A band of a wide PNG takes seconds: a stop ends it between rows.
                    if (stopRequested())
                        throw std::runtime_error("stopped");
                    sheetRows->write(rgb, count);
                });
        std::mutex canvasMutex;
        const int status = readInRuns(
            grabbers, frames.size(), takeIndex,
            [&](size_t i, const PickedFrame &picked, std::string &failure) {
                RgbImage thumbnail = resample(pictureOf(*picked.picture, nullptr), options.thumbnailWidth, thumbHeight);
                std::string label = positionText(millisecondsOf(frames[i], picked), ':');
                if (bands) {
                    try {
                        bands->place(i, std::move(thumbnail), std::move(label));
                    } catch (const std::exception &e) {
                        // A stop is reported once every reader has ended.
                        if (stopRequested())
                            return 0;
                        failure = e.what();
                        return 1;
                    }
                    return 0;
                }
                // A label wider than its cell may reach into the next one.
                std::lock_guard lock(canvasMutex);
                canvas->place(i, thumbnail, label);
                return 0;
            },
            error,
            bands ? Gate([&](size_t i, const std::function<bool()> &givingUp) { bands->waitForRoom(i, givingUp); })
                  : Gate());
        if (status != 0)
            return fail(status, error);
        if (stopRequested())
            return fail(130, "stopped; no sheet was written");
        // The engines' pictures are no longer needed while the sheet is encoded.
        extra.clear();
        grabber.close();
        if (bands) {
            try {
                bands->finish();
                sheetRows->finish();
            } catch (const std::exception &e) {
                return stopRequested() ? fail(130, "stopped; no sheet was written") : fail(1, e.what());
            }
            return 0;
        }
        if (!writePicture(canvas->picture(), options.output, sourceOf(std::nullopt), error))
            return fail(1, error);
        return 0;
    }

    BatchWriter writer(cores);
    const int status = readInRuns(
        grabbers, frames.size(), takeIndex,
        [&](size_t i, const PickedFrame &picked, std::string &failure) {
            std::string name = names[i];
            if (options.sharpest > 0) {
                // Only %p moves with the frame chosen: names the pattern keeps apart for different
                // frames stay apart, and two picks of one frame write the same picture.
                NameFields fields = batchFields(title, frames, i);
                fields.milliseconds = millisecondsOf(frames[i], picked);
                if (!expandPattern(options.output, fields, name, failure))
                    return 2;
            }
            return writer.add(picked.picture, aspect ? std::optional(*aspect) : std::nullopt, name,
                       sourceOf(picked.frame), failure)
                ? 0
                : 1;
        },
        error);
    std::string writeFailure;
    const bool written = writer.finish(writeFailure);
    if (status != 0)
        return fail(status, error);
    if (!written)
        return fail(1, writeFailure);
    if (stopRequested())
        return fail(130, "stopped; the files written so far are complete");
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
    if (options.mode == Options::Mode::Batch)
        allowHeapPerThread();
    if (options.mode == Options::Mode::Version) {
        std::puts("stillmark-snap " STILLMARK_VERSION_TEXT);
        return 0;
    }
    if (options.mode == Options::Mode::Probe)
        return probeDisc(options.disc);
    if (options.mode == Options::Mode::Info)
        return printInfo(options.disc);
    if (options.mode == Options::Mode::ShowSource)
        return printSource(options.sourceFile);
    return run(options);
}
