// Drives the media engine for the engine benchmarks (run_engine_bench.sh compares it with
// ffmpeg). Modes:
//   decode DISC TITLE          decode the whole title as fast as possible; prints frames/s
//   seek DISC TITLE COUNT      paused time seeks to spread-out times; prints latency median/p90
//   play DISC TITLE SECONDS [sound]
//                              real-time playback (for peak memory and CPU use); with
//                              "sound" the sound track is decoded to a silent sink
//   speed DISC TITLE fwd|back SPEED SECONDS START
//                              plays from START seconds at SPEED in that direction; prints
//                              distinct frames shown per second, title time per wall time,
//                              gaps in the frame sequence and the CPU share used
//   code FILE.ppm              prints the frame number painted into a written frame

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "framecode.h"
#include "mediaengine.h"

using namespace stillmark::media;
using Clock = std::chrono::steady_clock;

namespace
{

// The status is read straight after Connect. Only after a true result do the modes ask for
// GetDiscInfo; on false they end with exit code 1.
bool connect(MediaEngine &engine, const std::string &disc)
{
    engine.SetDVDInputPath(disc);
    engine.Connect();
    if (engine.DiscOpened() != DiscStatus::Opened) {
        std::fprintf(stderr, "enginebench: no DVD-Video at %s\n", disc.c_str());
        return false;
    }
    return true;
}

// Plays the title unpaced from its first frame and divides the engine's count of decoded frames by
// the time until the last one is current.
int decode(const std::string &disc, int title)
{
    MediaEngine engine;
    if (!connect(engine, disc))
        return 1;
    // Titles count from 1 on the command line but from 0 in the list. Frame indexes also count
    // from 0, so a title of 1000 frames is finished at index 999.
    const int64_t last = engine.GetDiscInfo()->titles.at(size_t(title - 1)).lengthFrames - 1;
    engine.SetPaced(false);
    const auto started = Clock::now();
    engine.DVDPlayAt(title, 1);
    engine.Run();
    // Ends when the last frame of this title is current or when WaitForEvent reports an event. The
    // wait of one millisecond also keeps the loop from spinning.
    for (;;) {
        const auto frame = engine.CurrentFrame();
        if (frame && frame->title == title && frame->frameIndex >= last)
            break;
        if (engine.WaitForEvent(std::chrono::milliseconds(1)))
            break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const auto statistics = engine.GetStatistics();
    std::printf("decoded %llu frames in %.3f s: %.0f frames/s (%llu shown)\n",
        static_cast<unsigned long long>(statistics.framesDecoded), seconds, double(statistics.framesDecoded) / seconds,
        static_cast<unsigned long long>(statistics.framesPresented));
    return 0;
}

// Measures each seek from the request until WaitForSeek returns, then checks the picture by the
// number painted into it. Exit code 0 needs every seek to finish on the right frame.
int seek(const std::string &disc, int title, int count)
{
    MediaEngine engine;
    if (!connect(engine, disc))
        return 1;
    const TitleInfo info = engine.GetDiscInfo()->titles.at(size_t(title - 1));
    engine.Pause();
    std::vector<double> latencies;
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        // Spread targets over the title with a fixed stride so every run seeks the same way.
        const int64_t target = (int64_t(i) * 7919 * info.framesPerSecond + 13 * i) % info.lengthFrames;
        // With 25 frames/s and 10000 frames, i = 1 gives 197988 % 10000 = 7988. That is 319
        // seconds and 13 frames, requested as 0:05:19 and frame 13.
        const int seconds = int(target / info.framesPerSecond);
        const auto started = Clock::now();
        engine.DVDPlayAt(title, seconds / 3600, seconds / 60 % 60, seconds % 60, int(target % info.framesPerSecond));
        if (!engine.WaitForSeek(std::chrono::seconds(10))) {
            // A seek that times out counts as wrong but adds no latency, so the percentiles
            // describe finished seeks only.
            ++wrong;
            std::fprintf(stderr, "seek to frame %lld did not finish\n", static_cast<long long>(target));
            continue;
        }
        // The clock is read before the painted number is decoded, so the check does not add to the
        // latency.
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const auto frame = engine.CurrentFrame();
        const auto code
            = decodeFrameCode(frame->pixels.data(), frame->width, frame->height, frame->stride, PixelLayout::Bgra32);
        // The target is compared with the painted number and not with frameIndex, which is the
        // engine's own claim about the picture. An unreadable number counts as wrong too.
        if (!code || code->frame != int(target)) {
            ++wrong;
            std::fprintf(stderr, "seek to frame %lld showed %d (index %lld, serial %llu, now serial %llu)\n",
                static_cast<long long>(target), code ? code->frame : -1, static_cast<long long>(frame->frameIndex),
                static_cast<unsigned long long>(frame->serial),
                static_cast<unsigned long long>(engine.CurrentFrame()->serial));
        }
    }
    // The percentiles are picked by position, so the list must be sorted. With ten latencies the
    // median is element 5 and p90 is element 9, here also the maximum.
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty())
        return 1;
    std::printf("seeks %d, wrong frames %d, latency median %.1f ms, p90 %.1f ms, max %.1f ms\n", count, wrong,
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back());
    return wrong == 0 ? 0 : 1;
}

int play(const std::string &disc, int title, int seconds, bool sound)
{
    MediaEngine engine;
    // With sound the track is decoded too, as the program does without a sound device.
    if (sound)
        engine.SetAudioSink(std::make_shared<NullAudioSink>());
    if (!connect(engine, disc))
        return 1;
    engine.DVDPlayAt(title, 1);
    engine.Run();
    // This thread only sleeps, so it adds next to nothing to the CPU use measured for playback.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto statistics = engine.GetStatistics();
    std::printf("presented %llu frames, dropped %llu\n", static_cast<unsigned long long>(statistics.framesPresented),
        static_cast<unsigned long long>(statistics.framesDropped));
    return 0;
}

// User plus system time of the whole process, the engine's threads included. The value counts from
// the process start, so callers take the difference of two readings.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seeks to the start while paused, then plays at the given rate and samples the current frame
// about every half millisecond. Frames are told apart by their painted numbers, and fewer than two
// of them give exit code 1.
int speed(const std::string &disc, int title, bool forward, double rate, double seconds, int start)
{
    MediaEngine engine;
    if (!connect(engine, disc))
        return 1;
    const int fps = engine.GetDiscInfo()->titles.at(size_t(title - 1)).framesPerSecond;
    // A start of 3725 seconds is requested as 1:02:05.
    engine.DVDPlayAt(title, start / 3600, start / 60 % 60, start % 60, 0);
    engine.Pause();
    if (!engine.WaitForSeek(std::chrono::seconds(10)))
        return 1;
    engine.DVDPlayAdvanced(forward, rate);
    // Let the pipeline fill before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuFrom = cpuSeconds();
    const auto from = Clock::now();
    const auto until = from + std::chrono::duration<double>(seconds);
    uint64_t lastSerial = 0;
    std::vector<int> frames;
    std::set<int> distinct;
    Clock::time_point firstAt;
    Clock::time_point lastAt;
    while (Clock::now() < until) {
        const auto frame = engine.CurrentFrame();
        // An unchanged serial means the same picture as in the last sample, so its number is not
        // decoded again.
        if (frame && frame->serial != lastSerial) {
            lastSerial = frame->serial;
            const auto code = decodeFrameCode(
                frame->pixels.data(), frame->width, frame->height, frame->stride, PixelLayout::Bgra32);
            // A new serial with the same painted number is a repeat. Recording it would add a step
            // of 0, which the count below would take for a gap.
            if (code && (frames.empty() || frames.back() != code->frame)) {
                if (frames.empty())
                    firstAt = Clock::now();
                lastAt = Clock::now();
                frames.push_back(code->frame);
                distinct.insert(code->frame);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The time is measured again because the last sample and sleep can run past the requested end.
    const double wall = std::chrono::duration<double>(Clock::now() - from).count();
    const double cpu = cpuSeconds() - cpuFrom;
    if (frames.size() < 2)
        return 1;
    // A gap is one step in the wrong size or direction, however many frames it skips: forwards,
    // 10, 11, 15 has one gap.
    int gaps = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        gaps += frames[i] - frames[i - 1] != (forward ? 1 : -1);
    // Title time is set against the span between the first and last recorded frames, not the whole
    // wall time. Going from frame 100 to 200 at 25 frames/s is 4 seconds of title; within 2
    // seconds that gives 2.00.
    const double span = std::chrono::duration<double>(lastAt - firstAt).count();
    const double titleSeconds = double(std::abs(frames.back() - frames.front())) / fps;
    std::printf("%s at %.2f: %.1f distinct frames/s (disc rate %d), title time / wall time %.2f, "
                "%d gaps in %zu frames, CPU %.0f %% of one core (includes this sampler)\n",
        forward ? "forwards" : "backwards", rate, double(distinct.size()) / wall, fps, titleSeconds / span, gaps,
        frames.size(), 100.0 * cpu / wall);
    return 0;
}

// Reads a binary PPM with three bytes a pixel and no padding between rows.
int code(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    file >> magic >> width >> height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Left unread, it would
    // shift every colour by one byte.
    file.get();
    std::vector<uint8_t> rgb(size_t(std::max(width, 0)) * std::max(height, 0) * 3);
    file.read(reinterpret_cast<char *>(rgb.data()), std::streamsize(rgb.size()));
    // A file with fewer pixel bytes than its header promises also fails here, since the short read
    // puts the stream in a failed state.
    if (magic != "P6" || !file)
        return 1;
    const auto found = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
    if (!found)
        return 1;
    std::printf("%d\n", found->frame);
    return 0;
}

} // namespace

// Picks the mode by its name and the exact number of arguments; anything else prints the usage and
// returns 2.
int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "decode")
        return decode(args[1], std::atoi(args[2].c_str()));
    if (args.size() == 4 && args[0] == "seek")
        return seek(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
    if ((args.size() == 4 || (args.size() == 5 && args[4] == "sound")) && args[0] == "play")
        return play(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args.size() == 5);
    // Any direction other than "fwd" plays backwards.
    if (args.size() == 7 && args[0] == "speed")
        return speed(args[1], std::atoi(args[2].c_str()), args[3] == "fwd", std::atof(args[4].c_str()),
            std::atof(args[5].c_str()), std::atoi(args[6].c_str()));
    if (args.size() == 2 && args[0] == "code")
        return code(args[1]);
    std::fprintf(stderr,
        "usage: enginebench decode|seek|play DISC TITLE [COUNT|SECONDS [sound]] | speed DISC TITLE fwd|back SPEED "
        "SECONDS START | code FILE.ppm\n");
    return 2;
}
