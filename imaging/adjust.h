#pragma once

#include "picture.h"

namespace stillmark::imaging
{

struct ContrastParams
{
    /// -100 (flat grey) .. 100 (four times the spread around mid-grey).
    int contrast = 0;
    /// -100 .. 100: a shift of up to the whole range, after the contrast.
    int brightness = 0;
};
/// out = (in - 127.5) * f + 127.5 + brightness * 2.55, f = 1 + 3c/100 for c >= 0, (100 + c)/100 below.
cv::Mat contrast(const cv::Mat &picture, const ContrastParams &params);

struct HueParams
{
    /// Degrees added to the hue, -180 .. 180.
    double hue = 0.0;
    /// Percent added to the saturation factor, -100 (grey) .. 100 (twice).
    double saturation = 0.0;
    /// Percent added to the value (HSV) or lightness (HSL) factor, -100 (black) .. 100.
    double brightness = 0.0;
};
/// In the hue-saturation-value model: the value is the largest channel.
cv::Mat adjustHsv(const cv::Mat &picture, const HueParams &params);
/// In the hue-saturation-lightness model: the lightness is the mean of largest and smallest.
cv::Mat adjustHsl(const cv::Mat &picture, const HueParams &params);

struct RgbShift
{
    int red = 0;
    int green = 0;
    int blue = 0;
};
/// Adds a value (-255 .. 255) to each channel.
cv::Mat shiftRgb(const cv::Mat &picture, const RgbShift &shift);

struct GammaParams
{
    /// 0.1 .. 10 each; 1 changes nothing, more brightens the mid-tones.
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};
/// out = 255 * (in / 255) ^ (1 / gamma), per channel.
cv::Mat gamma(const cv::Mat &picture, const GammaParams &params);

} // namespace stillmark::imaging
