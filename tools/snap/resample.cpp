/*
 * Resizes RGB pictures in two passes, first along the rows, then along the columns. For each pass
 * makeTaps works out once which source samples feed each target position and with what weight, and
 * the pass applies that table to the whole picture. The result of the first pass is rounded to
 * bytes before the second reads it.
 */
#include "resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace stillmark::snap
{

namespace
{

// The windowed sinc: 1 at the centre, 0 from 3 outward, negative in places (about -0.135 at 1.5).
// Near zero the formula would divide 0 by 0, hence the early return.
double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

/// The source samples and weights of every target position along one axis.
struct Taps
{
    // Position t uses count[t] samples starting at first[t]; its weights start at t * stride, and
    // unused slots stay 0.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;
    int stride = 0;
};

// When shrinking, the filter widens by the scale. From 720 to 240 the scale is 3, the support 9
// and the stride 20; target 0 has its centre at 1.5 and reads samples 0 to 10, the part left of
// the edge being cut off.
Taps makeTaps(int source, int target)
{
    Taps taps;
    const double scale = double(source) / target;
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    taps.stride = int(std::ceil(support)) * 2 + 2;
    taps.first.resize(size_t(target));
    taps.count.resize(size_t(target));
    taps.weights.assign(size_t(target) * size_t(taps.stride), 0.0f);
    for (int t = 0; t < target; ++t) {
        const double centre = (t + 0.5) * scale;
        const int from = std::max(0, int(std::floor(centre - support)));
        const int to = std::min(source, int(std::ceil(centre + support)));
        double sum = 0.0;
        std::vector<double> w;
        for (int s = from; s < to && int(w.size()) < taps.stride; ++s) {
            w.push_back(lanczos3((s + 0.5 - centre) / stretch));
            sum += w.back();
        }
        taps.first[size_t(t)] = from;
        taps.count[size_t(t)] = int(w.size());
        // Dividing by the sum makes the weights add up to 1, so flat areas keep their value, also
        // at edges where the window is cut.
        for (size_t i = 0; i < w.size(); ++i)
            taps.weights[size_t(t) * size_t(taps.stride) + i] = float(sum != 0.0 ? w[i] / sum : 0.0);
    }
    return taps;
}

// Adding a half rounds to nearest. The clamp is needed because negative weights can push a sum
// below 0 or above 255.
uint8_t toByte(float value)
{
    return uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

RgbImage resizeRows(const RgbImage &image, int width)
{
    if (width == image.width)
        return image;
    const Taps taps = makeTaps(image.width, width);
    RgbImage out { width, image.height, std::vector<uint8_t>(size_t(width) * size_t(image.height) * 3) };
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *row = image.row(y);
        uint8_t *target = out.rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const float *w = &taps.weights[size_t(x) * size_t(taps.stride)];
            const uint8_t *s = row + size_t(taps.first[size_t(x)]) * 3;
            float r = 0, g = 0, b = 0;
            for (int i = 0; i < taps.count[size_t(x)]; ++i, s += 3) {
                r += w[i] * s[0];
                g += w[i] * s[1];
                b += w[i] * s[2];
            }
            target[x * 3] = toByte(r);
            target[x * 3 + 1] = toByte(g);
            target[x * 3 + 2] = toByte(b);
        }
    }
    return out;
}

RgbImage resizeColumns(const RgbImage &image, int height)
{
    if (height == image.height)
        return image;
    const Taps taps = makeTaps(image.height, height);
    const size_t rowBytes = size_t(image.width) * 3;
    RgbImage out { image.width, height, std::vector<uint8_t>(rowBytes * size_t(height)) };
    // One sum per byte of a row lets whole source rows be added in memory order, instead of
    // jumping down each column.
    std::vector<float> sums(rowBytes);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        const float *w = &taps.weights[size_t(y) * size_t(taps.stride)];
        for (int i = 0; i < taps.count[size_t(y)]; ++i) {
            const uint8_t *row = image.row(taps.first[size_t(y)] + i);
            for (size_t b = 0; b < rowBytes; ++b)
                sums[b] += w[i] * row[b];
        }
        uint8_t *target = out.rgb.data() + size_t(y) * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b)
            target[b] = toByte(sums[b]);
    }
    return out;
}

} // namespace

RgbImage resample(const RgbImage &image, int width, int height)
{
    // Shrinking rows first leaves fewer samples for the second pass.
    return resizeColumns(resizeRows(image, width), height);
}

} // namespace stillmark::snap
