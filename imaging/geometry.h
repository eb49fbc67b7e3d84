#pragma once

#include "picture.h"

namespace stillmark::imaging
{

enum class FlipDirection
{
    /// Top to bottom.
    Vertical,
    /// Left to right.
    Horizontal,
};
cv::Mat flip(const cv::Mat &picture, FlipDirection direction);

struct RotateParams
{
    /// Degrees, counter-clockwise.
    double angle = 0.0;
    /// Fills the corners the turned picture leaves open.
    Rgb background { 255, 255, 255 };
    /// Bilinear sampling with soft edges; off samples the nearest pixel.
    bool smooth = true;
};
/// The canvas grows to hold the whole turned picture; quarter turns are exact.
cv::Mat rotate(const cv::Mat &picture, const RotateParams &params);

enum class ResizeFilter
{
    Nearest,
    Bilinear,
    Bicubic,
    /// Averages the covered pixels: the best for shrinking.
    Area,
};
struct ResizeParams
{
    int width = 0;
    int height = 0;
    ResizeFilter filter = ResizeFilter::Bicubic;
};
cv::Mat resize(const cv::Mat &picture, const ResizeParams &params);

/// The size a resize to `width` x `height` should take; with keepAspect the height follows
/// the width (at least 1 pixel).
cv::Size resizedSize(cv::Size original, int width, int height, bool keepAspect);

/// The part of the picture inside the rectangle, which is first clipped to the picture.
/// Throws InvalidArgument when nothing of it lies inside.
cv::Mat crop(const cv::Mat &picture, const cv::Rect &rectangle);

struct LensParams
{
    /// -100 .. 100: positive bulges the centre out (barrel), negative pulls it in (pincushion).
    double strength = 0.0;
    /// The lens centre as a fraction of width and height.
    double centerX = 0.5;
    double centerY = 0.5;
};
/// A point at distance r from the centre (r in half-diagonals) shows what lay at
/// r * (1 - k * r * r), k = strength / 100, so the centre itself never moves.
cv::Mat lens(const cv::Mat &picture, const LensParams &params);

} // namespace stillmark::imaging
