// Drives the media engine for the engine benchmarks (run_engine_bench.sh compares it with
// ffmpeg). Modes:
//   decode DISC TITLE          decode the whole title as fast as possible; prints frames/s
//   seek DISC TITLE COUNT      paused time seeks to spread-out times; prints latency median/p90
//   play DISC TITLE SECONDS    real-time playback (for peak memory)
//   code FILE.ppm              prints the frame number painted into a written frame

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "framecode.h"
#include "mediaengine.h"

using namespace stillmark::media;
using Clock = std::chrono::steady_clock;

namespace {

bool connect(MediaEngine& engine, const std::string& disc)
{
    engine.SetDVDInputPath(disc);
    engine.Connect();
    if (engine.DiscOpened() != DiscStatus::Opened) {
        std::fprintf(stderr, "enginebench: no DVD-Video at %s\n", disc.c_str());
        return false;
    }
    return true;
}

int decode(const std::string& disc, int title)
{
    MediaEngine engine;
    if (!connect(engine, disc))
        return 1;
    const int64_t last = engine.GetDiscInfo()->titles.at(size_t(title - 1)).lengthFrames - 1;
    engine.SetPaced(false);
    const auto started = Clock::now();
    engine.DVDPlayAt(title, 1);
    engine.Run();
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

int seek(const std::string& disc, int title, int count)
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
        const int seconds = int(target / info.framesPerSecond);
        const auto started = Clock::now();
        engine.DVDPlayAt(title, seconds / 3600, seconds / 60 % 60, seconds % 60, int(target % info.framesPerSecond));
        if (!engine.WaitForSeek(std::chrono::seconds(10))) {
            ++wrong;
            std::fprintf(stderr, "seek to frame %lld did not finish\n", static_cast<long long>(target));
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        const auto frame = engine.CurrentFrame();
        const auto code = decodeFrameCode(frame->pixels.data(), frame->width, frame->height, frame->stride, PixelLayout::Bgra32);
        if (!code || code->frame != int(target)) {
            ++wrong;
            std::fprintf(stderr, "seek to frame %lld showed %d (index %lld, serial %llu, now serial %llu)\n", static_cast<long long>(target), code ? code->frame : -1,
                static_cast<long long>(frame->frameIndex), static_cast<unsigned long long>(frame->serial), static_cast<unsigned long long>(engine.CurrentFrame()->serial));
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty())
        return 1;
    std::printf("seeks %d, wrong frames %d, latency median %.1f ms, p90 %.1f ms, max %.1f ms\n", count, wrong,
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back());
    return wrong == 0 ? 0 : 1;
}

int play(const std::string& disc, int title, int seconds)
{
    MediaEngine engine;
    if (!connect(engine, disc))
        return 1;
    engine.DVDPlayAt(title, 1);
    engine.Run();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto statistics = engine.GetStatistics();
    std::printf("presented %llu frames, dropped %llu\n", static_cast<unsigned long long>(statistics.framesPresented),
        static_cast<unsigned long long>(statistics.framesDropped));
    return 0;
}

int code(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    file >> magic >> width >> height >> maxValue;
    file.get();
    std::vector<uint8_t> rgb(size_t(std::max(width, 0)) * std::max(height, 0) * 3);
    file.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    if (magic != "P6" || !file)
        return 1;
    const auto found = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
    if (!found)
        return 1;
    std::printf("%d\n", found->frame);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "decode")
        return decode(args[1], std::atoi(args[2].c_str()));
    if (args.size() == 4 && args[0] == "seek")
        return seek(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
    if (args.size() == 4 && args[0] == "play")
        return play(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
    if (args.size() == 2 && args[0] == "code")
        return code(args[1]);
    std::fprintf(stderr, "usage: enginebench decode|seek|play DISC TITLE [COUNT|SECONDS] | code FILE.ppm\n");
    return 2;
}
