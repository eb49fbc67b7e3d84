#pragma once

#include <array>
#include <vector>

#include "picture.h"

namespace stillmark::imaging
{

/// Pixel counts per level: of each channel and of the luma.
struct Histogram
{
    std::array<uint32_t, 256> red {};
    std::array<uint32_t, 256> green {};
    std::array<uint32_t, 256> blue {};
    std::array<uint32_t, 256> luma {};

    const std::array<uint32_t, 256> &of(Channels channels) const;
};
Histogram histogram(const cv::Mat &picture);

struct LevelsParams
{
    int inBlack = 0;
    int inWhite = 255;
    /// 0.1 .. 10: more than 1 brightens the mid-tones.
    double gamma = 1.0;
    int outBlack = 0;
    int outWhite = 255;
    Channels channels = Channels::All;
};
/// out = outBlack + (outWhite - outBlack) * ((clamp(in) - inBlack) / (inWhite - inBlack)) ^ (1 / gamma).
cv::Mat levels(const cv::Mat &picture, const LevelsParams &params);

struct CurvePoint
{
    int x = 0;
    int y = 0;
    bool operator==(const CurvePoint &) const = default;
};
/// The table of a curve through the points (any order; a repeated x keeps the last), smooth
/// and without overshoot between them (monotone cubic), flat before the first and after the last.
std::array<uint8_t, 256> curveTable(std::vector<CurvePoint> points);
struct CurveParams
{
    std::vector<CurvePoint> points { { 0, 0 }, { 255, 255 } };
    Channels channels = Channels::All;
};
cv::Mat curve(const cv::Mat &picture, const CurveParams &params);

struct EqualizeParams
{
    /// Only levels in this range are spread, over the same range; the others stay.
    int low = 0;
    int high = 255;
};
/// Histogram equalisation of each channel: a level maps to
/// low + (high - low) * (C(level) - C(low)) / (C(high) - C(low)), C counting pixels up to a level.
cv::Mat equalize(const cv::Mat &picture, const EqualizeParams &params);
/// Equalisation over the whole range, each channel on its own.
cv::Mat autoEqualize(const cv::Mat &picture);

struct AutoEnhanceParams
{
    /// Percent of the pixels at each end of the luma that may be clipped by the stretch.
    double clip = 0.5;
    /// Percent more saturation once the levels are stretched.
    double saturation = 15.0;
};
/// One-click enhancement: levels stretched to the full range from the luma's ends (so the
/// contrast rises without a colour cast), then a little more saturation.
cv::Mat autoEnhance(const cv::Mat &picture, const AutoEnhanceParams &params = {});

} // namespace stillmark::imaging
