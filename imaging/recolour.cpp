/*
 * Recolours each pixel by itself, without looking at its neighbours. Depending on the effect, that
 * is a luma conversion, a colour matrix, a table passed to applyTable() or a blend with a flat
 * colour. The results stay 8-bit BGR, even the grey ones, so they can be fed to further
 * operations.
 */
#include "recolour.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace stillmark::imaging
{

cv::Mat greyscale(const cv::Mat &picture)
{
    // luma() does the input check, so a refused picture is reported under its name.
    cv::Mat out;
    cv::cvtColor(luma(picture), out, cv::COLOR_GRAY2BGR);
    return out;
}

cv::Mat sepia(const cv::Mat &picture, double strength)
{
    requirePicture(picture, "Sepia");
    const float p = static_cast<float>(std::clamp(strength, 0.0, 100.0) / 100.0);
    // Rows give blue, green, red out of blue, green, red in.
    const cv::Matx33f tone(0.131f, 0.534f, 0.272f, //
        0.168f, 0.686f, 0.349f, //
        0.189f, 0.769f, 0.393f);
    // Blending the matrix with the identity equals blending the pictures, but in one pass with one
    // rounding.
    const cv::Matx33f mixed = tone * p + cv::Matx33f::eye() * (1.0f - p);
    cv::Mat out;
    // The red row sums to 1.351, so at full strength white gives 344 in red, which saturates to
    // 255.
    cv::transform(picture, out, mixed);
    return out;
}

cv::Mat negative(const cv::Mat &picture)
{
    requirePicture(picture, "Negative");
    cv::Mat out;
    cv::bitwise_not(picture, out);
    return out;
}

cv::Mat posterize(const cv::Mat &picture, int levels)
{
    requirePicture(picture, "Posterize");
    const int steps = std::clamp(levels, 2, 255) - 1;
    uint8_t table[256];
    // The level is rounded to the nearest step and scaled back: with 4 levels there are 3 steps,
    // and 100 gives 1.18, then 1, then 85.
    for (int i = 0; i < 256; ++i)
        table[i] = clampByte(std::round(i * steps / 255.0) * 255.0 / steps);
    return applyTable(picture, table);
}

// The level is clamped to 0 .. 256 so that both extremes work: 0 compares with -1 and turns
// everything white, 256 compares with 255 and turns everything black.
cv::Mat threshold(const cv::Mat &picture, int level)
{
    cv::Mat grey = luma(picture);
    cv::Mat binary;
    // Strictly above level - 1 is "reaches level".
    cv::threshold(grey, binary, std::clamp(level, 0, 256) - 1, 255, cv::THRESH_BINARY);
    cv::Mat out;
    cv::cvtColor(binary, out, cv::COLOR_GRAY2BGR);
    return out;
}

cv::Mat colorize(const cv::Mat &picture, const ColorizeParams &params)
{
    requirePicture(picture, "Colorize");
    const double p = std::clamp(params.amount, 0.0, 100.0) / 100.0;
    const cv::Mat colour(picture.size(), CV_8UC3, params.color.toScalar());
    cv::Mat out;
    // The weights sum to 1: at amount 25, a channel of 100 under a colour value of 200 becomes 75
    // + 50 = 125.
    cv::addWeighted(picture, 1.0 - p, colour, p, 0.0, out);
    return out;
}

} // namespace stillmark::imaging
