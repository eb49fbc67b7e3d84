#pragma once

#include "picture.h"

namespace stillmark::imaging
{

/// Rec. 601 luma in all three channels.
cv::Mat greyscale(const cv::Mat &picture);

/// The classic sepia matrix, mixed with the picture: 0 leaves it, 100 is full sepia.
cv::Mat sepia(const cv::Mat &picture, double strength = 100.0);

/// 255 - level in every channel.
cv::Mat negative(const cv::Mat &picture);

/// Each channel reduced to `levels` (2 .. 255) evenly spaced levels, the nearest one taken.
cv::Mat posterize(const cv::Mat &picture, int levels);

/// White where the luma reaches the level, black elsewhere.
cv::Mat threshold(const cv::Mat &picture, int level);

struct ColorizeParams
{
    Rgb color { 255, 160, 64 };
    /// Percent of the colour blended in: out = in * (1 - p) + colour * p.
    double amount = 50.0;
};
cv::Mat colorize(const cv::Mat &picture, const ColorizeParams &params);

} // namespace stillmark::imaging
