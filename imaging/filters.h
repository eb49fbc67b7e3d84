#pragma once

#include <vector>

#include "picture.h"

namespace stillmark::imaging
{

struct KernelParams
{
    /// 3 or 5.
    int size = 3;
    /// size * size weights, row by row, laid over the pixel and its neighbours as written.
    std::vector<int> weights { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    /// The weighted sum is divided by this (0 counts as 1), then the bias is added.
    int divisor = 1;
    int bias = 0;
};
/// Pixels beyond the edge repeat the edge.
cv::Mat userFilter(const cv::Mat &picture, const KernelParams &params);

struct SharpenParams
{
    /// Percent of the detail added back: out = in + amount / 100 * (in - gaussian(in, radius)).
    double amount = 100.0;
    /// The gaussian's standard deviation in pixels.
    double radius = 1.0;
};
/// Unsharp mask.
cv::Mat sharpen(const cv::Mat &picture, const SharpenParams &params);

enum class MorphOperation
{
    Erode,
    Dilate,
    Open,
    Close,
};
struct MorphParams
{
    MorphOperation operation = MorphOperation::Erode;
    /// The side of the square neighbourhood, odd, 3 .. 21.
    int size = 3;
};
cv::Mat morph(const cv::Mat &picture, const MorphParams &params);

/// Gaussian blur with a standard deviation in pixels.
cv::Mat blur(const cv::Mat &picture, double radius);

struct MotionBlurParams
{
    /// Pixels the streak covers, 1 .. 99.
    int length = 9;
    /// Degrees, counter-clockwise from the x axis.
    double angle = 0.0;
};
/// Each pixel becomes the mean along a line of the given length centred on it.
cv::Mat motionBlur(const cv::Mat &picture, const MotionBlurParams &params);

/// Gradient magnitude (Sobel) per channel: flat areas black, edges bright.
cv::Mat detectEdges(const cv::Mat &picture);

/// Grey relief: the luma's slope towards the lower right added to mid-grey.
cv::Mat emboss(const cv::Mat &picture);

} // namespace stillmark::imaging
