// The cost of recording a still's source: the fields added to an encoded 720 x 576 frame
// (Exiv2's part, per type), and each carrying type encoded with and without them side by side.

#include <string>

#include <benchmark/benchmark.h>

#include "imageformats.h"
#include "sourcefields.h"
#include "testpictures.h"

namespace
{
const stillmark::RgbImage &frame()
{
    static const stillmark::RgbImage picture = stillmark::test::naturalPicture(720, 576);
    return picture;
}

// The step alone: the encoded file in, the file with the fields out.
void addFields(benchmark::State &state, const stillmark::ImageFormat *format)
{
    const std::vector<uint8_t> encoded = stillmark::encodeImage(frame(), *format);
    const stillmark::StillSource source = stillmark::test::filmPlace();
    for (auto _ : state) {
        auto file = stillmark::withSourceFields(encoded, *format, source);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_kB"] = static_cast<double>(encoded.size()) / 1000;
}

// What a TIFF's writer adds: the items and their XMP packet (the tags cost libtiff nothing).
void xmpPacket(benchmark::State &state)
{
    const stillmark::StillSource source = stillmark::test::filmPlace();
    for (auto _ : state) {
        const std::string packet = stillmark::sourceXmpPacket(stillmark::sourceFields(source));
        benchmark::DoNotOptimize(packet.data());
    }
}

void encode(benchmark::State &state, const stillmark::ImageFormat *format, bool withSource)
{
    stillmark::WriteOptions options;
    if (withSource)
        options.source = stillmark::test::filmPlace();
    for (auto _ : state) {
        const auto file = stillmark::encodeImage(frame(), *format, options);
        benchmark::DoNotOptimize(file.data());
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("XmpPacket", xmpPacket)->Unit(benchmark::kMicrosecond);
    for (const stillmark::ImageFormat &format : stillmark::formatTable()) {
        if (format.sourceCarrier == stillmark::SourceCarrier::None)
            continue;
        const std::string extension(format.extensions.front());
        if (format.sourceCarrier != stillmark::SourceCarrier::Writer)
            benchmark::RegisterBenchmark(("AddSourceFields/" + extension).c_str(), addFields, &format)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Encode/" + extension + "/no_source").c_str(), encode, &format, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Encode/" + extension + "/source").c_str(), encode, &format, true)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();
}

BENCHMARK_MAIN();
