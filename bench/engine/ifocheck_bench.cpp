// The cost of checking a disc's navigation files at open, beside what reading the disc's
// titles costs anyway (ReadDiscInfo: libdvdread opens and parses the same files, now after the
// check).
//
//   ifocheck_bench DISC_FOLDER [benchmark options]

#include <filesystem>
#include <fstream>
#include <iterator>

#include <benchmark/benchmark.h>

#include "discinfo.h"
#include "ifocheck.h"

namespace
{

std::string g_disc;

// Set 0 is the disc-wide VIDEO_TS file and other sets are numbered with two digits, so set 3 with
// backup gives VTS_03_0.BUP. A file that cannot be opened comes back as nullopt, while an empty
// one comes back as an empty vector.
std::optional<std::vector<uint8_t>> readFile(int set, bool backup)
{
    char name[16];
    if (set == 0)
        std::snprintf(name, sizeof name, "VIDEO_TS.%s", backup ? "BUP" : "IFO");
    else
        std::snprintf(name, sizeof name, "VTS_%02d_0.%s", set, backup ? "BUP" : "IFO");
    std::ifstream in(std::filesystem::path(g_disc) / "VIDEO_TS" / name, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void CheckFromFiles(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stillmark::media::checkNavigation(readFile));
}

void CheckInMemory(benchmark::State &state)
{
    // All 100 set numbers are read in both copies before timing starts, missing ones as nullopt,
    // so the timed loop does no file reading.
    std::map<std::pair<int, bool>, std::optional<std::vector<uint8_t>>> files;
    for (int set = 0; set < 100; ++set) {
        for (bool backup : { false, true })
            files[{ set, backup }] = readFile(set, backup);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(stillmark::media::checkNavigation([&](int set, bool backup) {
            // Returned by value, so copying each file's bytes is part of the measured time.
            return files[{ set, backup }];
        }));
}

void ReadDiscInfoWithCheck(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stillmark::media::ReadDiscInfo(g_disc));
}

BENCHMARK(CheckInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(CheckFromFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadDiscInfoWithCheck)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Initialize takes the options it knows out of argv, so the folder is argv[1] only after this
    // call.
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ifocheck_bench DISC_FOLDER [benchmark options]\n");
        return 2;
    }
    // Must be set before the benchmarks run, as they read the folder from here.
    g_disc = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
