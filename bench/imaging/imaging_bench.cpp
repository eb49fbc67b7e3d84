// The operation behind each preview page, on one 720 x 576 frame, on one core. With
// "--write-frame PATH" it writes that frame as a PPM instead, for the peer in compare.sh.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "adjust.h"
#include "effects.h"
#include "fft.h"
#include "filters.h"
#include "geometry.h"
#include "recolour.h"
#include "tones.h"

namespace im = stillmark::imaging;

namespace
{

// Gradients, hard-edged blocks and mild noise: neither flat nor pure noise, like a frame.
const cv::Mat &frame()
{
    // Built once on first use and shared by each benchmark. The fixed seed makes the noise repeat
    // from run to run, so timings and the written PPM rest on the same picture.
    static const cv::Mat picture = [] {
        cv::Mat out(576, 720, CV_8UC3);
        cv::RNG random(5);
        for (int y = 0; y < out.rows; ++y) {
            for (int x = 0; x < out.cols; ++x) {
                // Cells are 90 x 72 pixels, 8 across and 8 down, and every third diagonal of cells
                // is a block. At (200, 80) the sum is 2 + 1 = 3, so blue starts at 200; at (100,
                // 80) it is 2, so blue follows the gradient, 35.
                const bool block = ((x / 90) + (y / 72)) % 3 == 0;
                // The upper bound is exclusive, so noise runs from -12 to 12. One draw serves all
                // three channels, which makes it brightness noise rather than colour noise.
                const int noise = random.uniform(-12, 13);
                const int b = (block ? 200 : x * 255 / 720) + noise;
                const int g = y * 255 / 576 + noise;
                const int r = static_cast<int>(128 + 100 * std::sin(x / 40.0) * std::cos(y / 50.0)) + noise;
                // Stored in OpenCV's blue, green, red order. The sums can leave the byte range, as
                // with 254 + 12 = 266 at the right edge, and saturate_cast clamps that to 255
                // instead of wrapping.
                out.at<cv::Vec3b>(y, x) = cv::Vec3b(
                    cv::saturate_cast<uint8_t>(b), cv::saturate_cast<uint8_t>(g), cv::saturate_cast<uint8_t>(r));
            }
        }
        return out;
    }();
    return picture;
}

// The result is made and released inside the loop, so allocating the output picture counts towards
// each operation's time.
void run(benchmark::State &state, const std::function<cv::Mat(const cv::Mat &)> &operation)
{
    for (auto _ : state) {
        cv::Mat out = operation(frame());
        benchmark::DoNotOptimize(out.data);
    }
}

// One row of the table: the name ends up after "Page/" in the benchmark's name, and the operation
// carries its settings with it.
struct Page
{
    const char *name;
    std::function<cv::Mat(const cv::Mat &)> operation;
};

// The settings match the peer's arguments in compare.sh as nearly as the two tools allow.
const Page pages[] = {
    { "Contrast",
        [](const cv::Mat &p) {
            return im::contrast(p, { 60, 10 });
        } },
    { "HSV",
        [](const cv::Mat &p) {
            // Hue alone is moved, by 120; saturation and value stay at 0.
            return im::adjustHsv(p, { 120, 0, 0 });
        } },
    { "HSL",
        [](const cv::Mat &p) {
            return im::adjustHsl(p, { 0, -80, 0 });
        } },
    { "RGB",
        [](const cv::Mat &p) {
            return im::shiftRgb(p, { 80, 0, -60 });
        } },
    { "Equalization",
        [](const cv::Mat &p) {
            return im::equalize(p, { 0, 255 });
        } },
    { "FFT",
        [](const cv::Mat &p) {
            return im::frequencyFilter(p, { im::FrequencyBand::LowPass, 8, 60 });
        } },
    { "GammaCorrection",
        [](const cv::Mat &p) {
            return im::gamma(p, { 2.2, 2.2, 2.2 });
        } },
    { "Sharpen",
        [](const cv::Mat &p) {
            return im::sharpen(p, { 300, 2 });
        } },
    { "AutoEnhance",
        [](const cv::Mat &p) {
            // The same values the Auto-Enhance page starts with.
            return im::autoEnhance(p, { 0.5, 15 });
        } },
    { "ColorCurve",
        [](const cv::Mat &p) {
            return im::curve(p, { { { 0, 0 }, { 96, 170 }, { 255, 255 } } });
        } },
    { "Levels",
        [](const cv::Mat &p) {
            return im::levels(p, { 40, 200, 1.0, 0, 255 });
        } },
    { "OtherColor_Sepia", [](const cv::Mat &p) { return im::sepia(p, 100); } },
    { "UserFilter_Edges3x3",
        [](const cv::Mat &p) {
            // The nine weights sum to 8 - 8 = 0, so a flat area sums to 0 and only changes between
            // neighbours remain.
            return im::userFilter(p, { 3, { -1, -1, -1, -1, 8, -1, -1, -1, -1 }, 1, 0 });
        } },
    { "BumpMap",
        [](const cv::Mat &p) {
            return im::bumpMap(p, { 135, 45, 3 });
        } },
    { "Lens",
        [](const cv::Mat &p) {
            return im::lens(p, { 30, 0.5, 0.5 });
        } },
    { "MorphFilters_Dilate7",
        [](const cv::Mat &p) {
            return im::morph(p, { im::MorphOperation::Dilate, 7 });
        } },
    { "Rotate30",
        [](const cv::Mat &p) {
            return im::rotate(p, { 30, { 255, 255, 255 }, true });
        } },
    { "Resize50",
        [](const cv::Mat &p) {
            // Half of 720 x 576 on each side, hence the 50 in the name.
            return im::resize(p, { 360, 288, im::ResizeFilter::Bicubic });
        } },
    { "SoftShadow",
        [](const cv::Mat &p) {
            return im::softShadow(p, { 12, 8, 8, { 0, 0, 0 }, 60, { 255, 255, 255 } });
        } },
    { "Cropping",
        [](const cv::Mat &p) {
            return im::crop(p, { 100, 80, 400, 300 });
        } },
    { "OtherEffects_Blur", [](const cv::Mat &p) { return im::blur(p, 2); } },
    { "OtherEffects_OilPaint",
        [](const cv::Mat &p) {
            return im::oilPaint(p, { 3, 20 });
        } },
};

// Writes the header, then the pixels row by row with no padding, as binary PPM expects. An
// unopenable path returns false, which main turns into exit status 1.
bool writeFrame(const char *path)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", frame().cols, frame().rows);
    for (int y = 0; y < frame().rows; ++y) {
        for (int x = 0; x < frame().cols; ++x) {
            const cv::Vec3b &p = frame().at<cv::Vec3b>(y, x);
            // PPM wants red first, so the blue, green, red pixel is turned round.
            const unsigned char rgb[3] = { p[2], p[1], p[0] };
            std::fwrite(rgb, 1, 3, file);
        }
    }
    // Closing flushes what is still buffered, so a failure in that last write is reported too.
    return std::fclose(file) == 0;
}

}

int main(int argc, char **argv)
{
    // Handled before the benchmark library sees the arguments, since this flag is not one of its
    // own.
    if (argc == 3 && std::strcmp(argv[1], "--write-frame") == 0)
        return writeFrame(argv[2]) ? 0 : 1;
    // One core: the peer runs with one thread too, and the preview runs beside the UI.
    cv::setNumThreads(1);
    // The pages are registered at run time from the table, so a new row there is enough to add a
    // benchmark. This has to happen before RunSpecifiedBenchmarks.
    for (const Page &page : pages)
        benchmark::RegisterBenchmark((std::string("Page/") + page.name).c_str(), run, page.operation)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
