/*
 * Effects that relight, frame, roughen or smear a picture. Each function calls requirePicture
 * first, brings its strength and size parameters into range and fills a new picture, leaving the
 * input as it was. bumpMap and oilPaint are both driven by luma, one through its slopes and the
 * other through its most frequent level. softShadow can return a larger canvas than its input,
 * while the others keep the size. Nothing is carried over between calls; even the noise generator
 * is seeded afresh each time.
 */
#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace stillmark::imaging
{

cv::Mat bumpMap(const cv::Mat &picture, const BumpParams &params)
{
    requirePicture(picture, "Bump map");
    cv::Mat height;
    luma(picture).convertTo(height, CV_32F, 1.0 / 255.0);
    cv::Mat gx;
    cv::Mat gy;
    // Sobel weighs the slope by 8; divided out, depth 1 means the luma's own slope.
    cv::Sobel(height, gx, CV_32F, 1, 0, 3, 1.0 / 8.0, 0, cv::BORDER_REPLICATE);
    // Repeating the edge pixels keeps the picture's border from showing up as a steep slope.
    cv::Sobel(height, gy, CV_32F, 0, 1, 3, 1.0 / 8.0, 0, cv::BORDER_REPLICATE);
    // At least 1 degree is needed because the shading below divides by the sine of this angle.
    const double elevation = std::clamp(params.elevation, 1.0, 90.0) * CV_PI / 180.0;
    const double azimuth = params.azimuth * CV_PI / 180.0;
    // Picture rows grow downwards, so "up" in the light's direction is minus y.
    const float lx = static_cast<float>(std::cos(elevation) * std::cos(azimuth));
    const float ly = static_cast<float>(-std::cos(elevation) * std::sin(azimuth));
    const float lz = static_cast<float>(std::sin(elevation));
    const float depth = static_cast<float>(std::clamp(params.depth, 0.0, 20.0) * 10.0);
    cv::Mat out(picture.size(), CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        const auto *sx = gx.ptr<float>(y);
        const auto *sy = gy.ptr<float>(y);
        const auto *in = picture.ptr<cv::Vec3b>(y);
        auto *o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < picture.cols; ++x) {
            const float nx = -depth * sx[x];
            const float ny = -depth * sy[x];
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            // Dividing by lz gives flat areas a shade of exactly 1. Slopes turned away from the
            // light stop at 0, and at 30 degrees elevation, where lz is 0.5, a slope facing it
            // squarely reaches 2.
            const float shade = std::max(0.0f, (nx * lx + ny * ly + lz) / length) / lz;
            for (int c = 0; c < 3; ++c)
                o[x][c] = clampByte(in[x][c] * shade);
        }
    }
    return out;
}

cv::Mat softShadow(const cv::Mat &picture, const ShadowParams &params)
{
    requirePicture(picture, "Soft Shadow");
    const int r = std::clamp(params.radius, 0, 50);
    const int dx = params.offsetX;
    const int dy = params.offsetY;
    const cv::Size canvas(picture.cols + std::abs(dx) + 2 * r, picture.rows + std::abs(dy) + 2 * r);
    // A negative offset moves the picture instead of the shadow. With r 8 and dx -5 the picture
    // starts at 13 and the shadow at 8, which leaves the blur its full margin.
    const cv::Point place(r + std::max(0, -dx), r + std::max(0, -dy));
    cv::Mat mask = cv::Mat::zeros(canvas, CV_32F);
    mask(cv::Rect(place.x + dx, place.y + dy, picture.cols, picture.rows)).setTo(1.0f);
    // The kernel has to be odd, and it reaches exactly r pixels, so the blurred edge fits the
    // margin around the shadow.
    if (r > 0)
        cv::GaussianBlur(mask, mask, cv::Size(2 * r + 1, 2 * r + 1), r / 2.0, 0, cv::BORDER_CONSTANT);
    mask *= std::clamp(params.opacity, 0.0, 100.0) / 100.0;

    const cv::Vec3f background(params.background.b, params.background.g, params.background.r);
    const cv::Vec3f shadow(params.color.b, params.color.g, params.color.r);
    cv::Mat out(canvas, CV_8UC3);
    for (int y = 0; y < canvas.height; ++y) {
        const auto *m = mask.ptr<float>(y);
        auto *o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < canvas.width; ++x) {
            // The mask already includes the opacity, so one weight does the blend: black on white
            // at 0.6 gives 102.
            const cv::Vec3f mixed = background * (1.0f - m[x]) + shadow * m[x];
            o[x] = cv::Vec3b(clampByte(mixed[0]), clampByte(mixed[1]), clampByte(mixed[2]));
        }
    }
    // Copied last so that the picture covers the shadow. The region shares the canvas's memory, so
    // the copy lands in out.
    picture.copyTo(out(cv::Rect(place, picture.size())));
    return out;
}

cv::Mat addNoise(const cv::Mat &picture, const NoiseParams &params)
{
    requirePicture(picture, "Noise");
    const double sigma = std::clamp(params.amount, 0.0, 100.0);
    cv::RNG random(params.seed);
    // Signed elements are needed because about half of the noise is negative.
    cv::Mat noise(picture.size(), params.monochrome ? CV_16SC1 : CV_16SC3);
    random.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    if (params.monochrome) {
        // The three headers share one plane and keep it alive while merge gives noise new
        // three-channel storage.
        const cv::Mat planes[3] = { noise, noise, noise };
        cv::merge(planes, 3, noise);
    }
    cv::Mat out;
    // The inputs differ in depth, so the output type must be named. The sum saturates at 0 and
    // 255.
    cv::add(picture, noise, out, cv::noArray(), CV_8UC3);
    return out;
}

cv::Mat oilPaint(const cv::Mat &picture, const OilParams &params)
{
    requirePicture(picture, "Oil paint");
    const int r = std::clamp(params.radius, 1, 6);
    const int levels = std::clamp(params.levels, 2, 64);
    cv::Mat padded;
    // With r extra pixels on each side, the window for picture pixel (x, y) starts at padded
    // column x and row y and never leaves the padded picture.
    cv::copyMakeBorder(picture, padded, r, r, r, r, cv::BORDER_REPLICATE);
    cv::Mat bins = luma(padded);
    bins.forEach<uint8_t>(
        [levels](uint8_t &level, const int *) { level = static_cast<uint8_t>(level * levels / 256); });

    cv::Mat out(picture.size(), CV_8UC3);
    const int side = 2 * r + 1;
    std::vector<int> counts(levels);
    std::vector<std::array<int, 3>> sums(levels);
    // A window slides along each row: one column of the padded picture enters, one leaves.
    auto addColumn = [&](int y, int column, int sign) {
        // Moving one pixel touches two columns instead of the whole window: 14 pixels rather than
        // 49 at radius 3. Removal must mirror addition exactly, or the counts drift along the row.
        for (int row = y; row < y + side; ++row) {
            const int bin = bins.at<uint8_t>(row, column);
            const cv::Vec3b &pixel = padded.at<cv::Vec3b>(row, column);
            counts[bin] += sign;
            for (int c = 0; c < 3; ++c)
                sums[bin][c] += sign * pixel[c];
        }
    };
    for (int y = 0; y < picture.rows; ++y) {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(sums.begin(), sums.end(), std::array<int, 3> {});
        for (int column = 0; column < side; ++column)
            addColumn(y, column, 1);
        auto *o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < picture.cols; ++x) {
            int best = 0;
            // A tie goes to the lower, darker bin. The window is never empty, so the winner's
            // count is at least 1 and the division below is valid.
            for (int bin = 1; bin < levels; ++bin) {
                if (counts[bin] > counts[best])
                    best = bin;
            }
            // Adding half the count rounds to nearest: a sum of 1003 over 4 pixels gives 251, not
            // 250.
            for (int c = 0; c < 3; ++c)
                o[x][c] = static_cast<uint8_t>((sums[best][c] + counts[best] / 2) / counts[best]);
            // After the last pixel there is no next window, and column x + side would lie just
            // past the padded picture.
            if (x + 1 < picture.cols) {
                addColumn(y, x, -1);
                addColumn(y, x + side, 1);
            }
        }
    }
    return out;
}

} // namespace stillmark::imaging
