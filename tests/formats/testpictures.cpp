/*
 * Computes synthetic pictures and one fixed still description for tests, plus a measure of how
 * close two sample buffers are. The pictures hold three bytes per pixel, row after row without
 * padding, and depend on nothing but width and height. A test can therefore build the expected
 * picture again instead of storing it.
 */
#include "testpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace stillmark::test
{
RgbImage naturalPicture(int width, int height)
{
    RgbImage image { width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3) };
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            double r = 120 + 90 * std::sin(3.1 * u + 1.3 * v);
            double g = 110 + 80 * std::cos(2.3 * v - 1.7 * u);
            double b = 100 + 70 * std::sin(4.0 * u * v + 0.5);
            // A disc and a bar with hard edges, as titles and objects give a real frame.
            const double dx = u - 0.62;
            const double dy = v - 0.4;
            if (dx * dx + dy * dy < 0.04) {
                r = 230 - 60 * v;
                g = 200;
                b = 40;
            }
            if (v > 0.75 && v < 0.85 && u > 0.1 && u < 0.6) {
                r = g = b = 20 + 30 * u;
            }
            // The generator relies on unsigned arithmetic wrapping at 32 bits. Its top four bits
            // give 0 to 15, so the grain runs from -7.5 to 7.5, the same for the three channels of
            // a pixel.
            seed = seed * 1664525u + 1013904223u;
            const double grain = static_cast<double>(seed >> 28) - 7.5;
            uint8_t *pixel = image.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = static_cast<uint8_t>(std::clamp(r + grain, 0.0, 255.0));
            pixel[1] = static_cast<uint8_t>(std::clamp(g + grain, 0.0, 255.0));
            pixel[2] = static_cast<uint8_t>(std::clamp(b + grain, 0.0, 255.0));
        }
    }
    return image;
}

RgbImage fewColourPicture(int width, int height)
{
    RgbImage image { width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t *pixel = image.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            // Integer division cuts the picture into 8 columns and 15 rows, so there are at most
            // 120 bands, and the checkerboard doubles that to 240 colours. At 80 by 30, pixel (25,
            // 10) gives 2 * 16 + 5 = 37.
            const int band = (x * 8 / width) * 16 + (y * 15 / height);
            pixel[0] = static_cast<uint8_t>(band * 37 + 3);
            pixel[1] = static_cast<uint8_t>(((x + y) % 2) ? 251 : 4);
            pixel[2] = static_cast<uint8_t>(255 - band);
        }
    }
    return image;
}

RgbImage blackAndWhitePicture(int width, int height)
{
    RgbImage image { width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool white = ((x / 3) + (y / 2)) % 2 == 0 || x == width - 1;
            uint8_t *pixel = image.rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = pixel[1] = pixel[2] = white ? 255 : 0;
        }
    }
    return image;
}

double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    // An error of 255 on every sample also comes to 0 dB, so buffers that cannot be compared rank
    // with the worst match.
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // The sum divided by the size is the mean squared error. Samples that all differ by 5 give 10
    // * log10(65025 / 25), about 34.15 dB.
    return 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

StillSource filmPlace()
{
    StillSource source;
    source.program = "Stillmark 1.0.0.0";
    source.volumeLabel = "STILLMARK_PAL";
    source.title = 1;
    source.chapter = 2;
    source.frameIndex = 2087;
    source.framesPerSecond = 25;
    source.displayAspect = "16:9";
    source.deinterlaced = false;
    return source;
}
}
