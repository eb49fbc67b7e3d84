/*
 * Neighbourhood filters: each function checks its input, prepares a kernel or intermediate
 * pictures from the parameters, and lets OpenCV do the pixel work into a new Mat. Parameters are
 * mostly clamped into range, but a user kernel of the wrong shape is refused. Where the border is
 * sampled it is replicated, so no dark frame creeps in from outside. Results that leave 0 .. 255
 * saturate instead of wrapping.
 */
#include "filters.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "errors.h"

namespace stillmark::imaging
{

cv::Mat userFilter(const cv::Mat &picture, const KernelParams &params)
{
    requirePicture(picture, "User filter");
    // The size is tested first, so the product cannot overflow and the loop below reads exactly
    // the weights that exist.
    if ((params.size != 3 && params.size != 5) || params.weights.size() != size_t(params.size * params.size))
        throw InvalidArgument("User filter: the kernel must be 3 x 3 or 5 x 5 weights.");
    const double divisor = params.divisor == 0 ? 1.0 : params.divisor;
    cv::Mat kernel(params.size, params.size, CV_32F);
    for (int i = 0; i < params.size * params.size; ++i)
        kernel.at<float>(i / params.size, i % params.size) = static_cast<float>(params.weights[i] / divisor);
    cv::Mat out;
    // filter2D correlates, so the kernel is not mirrored and the weights apply as laid out. Depth
    // -1 keeps the result 8-bit.
    cv::filter2D(picture, out, -1, kernel, cv::Point(-1, -1), params.bias, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat sharpen(const cv::Mat &picture, const SharpenParams &params)
{
    requirePicture(picture, "Sharpen");
    cv::Mat blurred;
    // The empty size lets OpenCV derive the kernel from the deviation, which must then be above 0;
    // hence the floor of 0.1. A second deviation of 0 means the same as the first.
    cv::GaussianBlur(picture, blurred, cv::Size(), std::max(0.1, params.radius), 0, cv::BORDER_REPLICATE);
    const double amount = params.amount / 100.0;
    cv::Mat out;
    // The unsharp formula regrouped into one weighted sum, so rounding and saturation happen once.
    // With amount 100, a pixel of 120 over a blurred 100 gives 2 * 120 - 100 = 140.
    cv::addWeighted(picture, 1.0 + amount, blurred, -amount, 0.0, out);
    return out;
}

cv::Mat morph(const cv::Mat &picture, const MorphParams &params)
{
    requirePicture(picture, "Morph");
    // Setting the lowest bit makes an even size odd, so the square has a centre pixel: 4 becomes
    // 5, while 0 becomes 1 and is then raised to 3.
    const int size = std::clamp(params.size | 1, 3, 21);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
    int operation = cv::MORPH_ERODE;
    switch (params.operation) {
    case MorphOperation::Erode:
        operation = cv::MORPH_ERODE;
        break;
    case MorphOperation::Dilate:
        operation = cv::MORPH_DILATE;
        break;
    // Opening erodes and then dilates, which removes bright specks smaller than the square;
    // closing runs the other way round and fills dark ones.
    case MorphOperation::Open:
        operation = cv::MORPH_OPEN;
        break;
    case MorphOperation::Close:
        operation = cv::MORPH_CLOSE;
        break;
    }
    cv::Mat out;
    cv::morphologyEx(picture, out, operation, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat blur(const cv::Mat &picture, double radius)
{
    requirePicture(picture, "Blur");
    cv::Mat out;
    cv::GaussianBlur(picture, out, cv::Size(), std::max(0.1, radius), 0, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat motionBlur(const cv::Mat &picture, const MotionBlurParams &params)
{
    requirePicture(picture, "Motion blur");
    const int length = std::clamp(params.length, 1, 99);
    if (length == 1)
        return picture.clone();
    // The line is drawn into a square kernel by sampling along it, so every angle gets
    // exactly `length` taps of equal weight.
    const int size = length | 1;
    cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
    const double radians = params.angle * CV_PI / 180.0;
    const double dx = std::cos(radians);
    // Rows count downwards, so a counter-clockwise angle needs a negative y step.
    const double dy = -std::sin(radians);
    // The samples lie symmetrically about the centre: length 4 gives t = -1.5, -0.5, 0.5, 1.5,
    // which at angle 0 round to columns 1, 2, 3, 4 of the 5.
    const double half = (length - 1) / 2.0;
    for (int i = 0; i < length; ++i) {
        const double t = i - half;
        const int x = std::clamp(static_cast<int>(std::lround(size / 2 + t * dx)), 0, size - 1);
        const int y = std::clamp(static_cast<int>(std::lround(size / 2 + t * dy)), 0, size - 1);
        // Added rather than assigned, because slanted samples can round to the same cell: at 45
        // degrees and length 5, t = 1 and t = 2 both hit (1, 3). The weights thus still sum to 1
        // and brightness is kept.
        kernel.at<float>(y, x) += 1.0f / length;
    }
    cv::Mat out;
    cv::filter2D(picture, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat detectEdges(const cv::Mat &picture)
{
    requirePicture(picture, "Edges");
    cv::Mat gx;
    cv::Mat gy;
    // Gradients are signed and exceed a byte, so they are held in 16 bits; 8-bit output would lose
    // the falling edges.
    cv::Sobel(picture, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Sobel(picture, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
    cv::Mat fx;
    cv::Mat fy;
    gx.convertTo(fx, CV_32F);
    gy.convertTo(fy, CV_32F);
    cv::Mat magnitude;
    // Reshaped to one channel, the three colours are just more columns, so each gets its own
    // magnitude: gx 30 and gy 40 give 50.
    cv::magnitude(fx.reshape(1), fy.reshape(1), magnitude);
    cv::Mat out;
    magnitude.reshape(3).convertTo(out, CV_8U);
    return out;
}

cv::Mat emboss(const cv::Mat &picture)
{
    requirePicture(picture, "Emboss");
    // The weights sum to 0, so a flat area yields just the bias of 128. Neighbours above and left
    // count negative, those below and right positive.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << -1, -1, 0, -1, 0, 1, 0, 1, 1);
    cv::Mat grey;
    cv::filter2D(luma(picture), grey, -1, kernel, cv::Point(-1, -1), 128.0, cv::BORDER_REPLICATE);
    cv::Mat out;
    cv::cvtColor(grey, out, cv::COLOR_GRAY2BGR);
    return out;
}

} // namespace stillmark::imaging
