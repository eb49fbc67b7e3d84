// Encoding one 720 x 576 frame in every type, in memory and (for a few) through the atomic
// file write, so the cost of the temporary file and the sync shows beside the encoder's.

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "imageformats.h"
#include "testpictures.h"

namespace
{
const stillmark::RgbImage &frame()
{
    static const stillmark::RgbImage picture = stillmark::test::naturalPicture(720, 576);
    return picture;
}

void encode(benchmark::State &state, const stillmark::ImageFormat *format)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file = stillmark::encodeImage(frame(), *format);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_kB"] = static_cast<double>(bytes) / 1000;
}

void writeFile(benchmark::State &state, const stillmark::ImageFormat *format)
{
    const std::string path = "/tmp/stillmark-formats-bench." + std::string(format->extensions.front());
    for (auto _ : state)
        stillmark::writeImage(frame(), path);
    std::remove(path.c_str());
}

const bool registered = [] {
    for (const stillmark::ImageFormat &format : stillmark::formatTable()) {
        const std::string extension(format.extensions.front());
        // The four Netpbm rows share one writer.
        if (extension == "pxm" || extension == "pgm" || extension == "pbm")
            continue;
        benchmark::RegisterBenchmark(("Encode/" + extension).c_str(), encode, &format)->Unit(benchmark::kMillisecond);
    }
    for (const char *extension : { "jpg", "png", "bmp" })
        benchmark::RegisterBenchmark(
            (std::string("WriteFile/") + extension).c_str(), writeFile, stillmark::formatForExtension(extension))
            ->Unit(benchmark::kMillisecond);
    return true;
}();
}

BENCHMARK_MAIN();
