#pragma once

#include <cstdint>

#include "picture.h"

namespace stillmark::imaging
{

struct BumpParams
{
    /// Where the light comes from: degrees counter-clockwise from the right.
    double azimuth = 135.0;
    /// Degrees above the picture, 1 .. 90.
    double elevation = 45.0;
    /// How far the luma's slopes stand out, 0 .. 20.
    double depth = 3.0;
};
/// Lights the picture as a relief whose height is its luma. A flat area keeps its colour;
/// slopes facing the light brighten, those facing away darken.
cv::Mat bumpMap(const cv::Mat &picture, const BumpParams &params);

struct ShadowParams
{
    /// Blur radius of the shadow's edge in pixels, 0 .. 50.
    int radius = 8;
    int offsetX = 8;
    int offsetY = 8;
    Rgb color { 0, 0, 0 };
    /// Percent, 0 .. 100.
    double opacity = 60.0;
    Rgb background { 255, 255, 255 };
};
/// The picture over a blurred copy of its outline. The canvas grows by the radius on every
/// side plus the offset on its side: (w + |dx| + 2r) x (h + |dy| + 2r).
cv::Mat softShadow(const cv::Mat &picture, const ShadowParams &params);

struct NoiseParams
{
    /// Standard deviation of the added noise in levels, 0 .. 100.
    double amount = 20.0;
    /// The same noise in all three channels (grain) rather than coloured speckles.
    bool monochrome = false;
    /// The same seed gives the same noise.
    uint32_t seed = 1;
};
/// Adds gaussian noise.
cv::Mat addNoise(const cv::Mat &picture, const NoiseParams &params);

struct OilParams
{
    /// Half the side of the neighbourhood, 1 .. 6.
    int radius = 3;
    /// Luma bins, 2 .. 64: fewer gives broader strokes.
    int levels = 20;
};
/// Each pixel takes the mean colour of the most common luma bin around it.
cv::Mat oilPaint(const cv::Mat &picture, const OilParams &params);

} // namespace stillmark::imaging
