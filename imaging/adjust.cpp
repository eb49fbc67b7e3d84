#include "adjust.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace stillmark::imaging
{

namespace
{

void fillGamma(uint8_t (&table)[256], double value)
{
    const double exponent = 1.0 / std::clamp(value, 0.1, 10.0);
    for (int i = 0; i < 256; ++i)
        table[i] = clampByte(255.0 * std::pow(i / 255.0, exponent));
}

// One path for both colour models: 8-bit HSV would round the hue to 2 degrees, so the
// picture goes through floating point.
cv::Mat adjustHue(const cv::Mat &picture, const HueParams &params, int toModel, int fromModel, int brightnessPlane)
{
    cv::Mat work;
    picture.convertTo(work, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(work, work, toModel);
    const float hueShift = static_cast<float>(params.hue);
    const float saturation = static_cast<float>(std::max(0.0, 1.0 + params.saturation / 100.0));
    const float brightness = static_cast<float>(std::max(0.0, 1.0 + params.brightness / 100.0));
    const int saturationPlane = 3 - brightnessPlane;
    work.forEach<cv::Vec3f>([&](cv::Vec3f &pixel, const int *) {
        float hue = pixel[0] + hueShift;
        if (hue < 0.0f)
            hue += 360.0f;
        else if (hue >= 360.0f)
            hue -= 360.0f;
        pixel[0] = hue;
        // Left unclamped: the way back to BGR then clips each channel, which keeps the hue of
        // an over-saturated colour.
        pixel[saturationPlane] *= saturation;
        pixel[brightnessPlane] *= brightness;
    });
    cv::cvtColor(work, work, fromModel);
    cv::Mat out;
    work.convertTo(out, CV_8UC3, 255.0);
    return out;
}

} // namespace

cv::Mat contrast(const cv::Mat &picture, const ContrastParams &params)
{
    requirePicture(picture, "Contrast");
    const int c = std::clamp(params.contrast, -100, 100);
    const double factor = c >= 0 ? 1.0 + 3.0 * c / 100.0 : (100.0 + c) / 100.0;
    const double offset = std::clamp(params.brightness, -100, 100) * 255 / 100.0;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = clampByte((i - 127.5) * factor + 127.5 + offset);
    return applyTable(picture, table);
}

cv::Mat adjustHsv(const cv::Mat &picture, const HueParams &params)
{
    requirePicture(picture, "HSV");
    // HSV planes: hue, saturation, value.
    return adjustHue(picture, params, cv::COLOR_BGR2HSV, cv::COLOR_HSV2BGR, 2);
}

cv::Mat adjustHsl(const cv::Mat &picture, const HueParams &params)
{
    requirePicture(picture, "HSL");
    // HLS planes: hue, lightness, saturation.
    return adjustHue(picture, params, cv::COLOR_BGR2HLS, cv::COLOR_HLS2BGR, 1);
}

cv::Mat shiftRgb(const cv::Mat &picture, const RgbShift &shift)
{
    requirePicture(picture, "RGB");
    cv::Mat out;
    cv::add(picture,
        cv::Scalar(
            std::clamp(shift.blue, -255, 255), std::clamp(shift.green, -255, 255), std::clamp(shift.red, -255, 255)),
        out);
    return out;
}

cv::Mat gamma(const cv::Mat &picture, const GammaParams &params)
{
    requirePicture(picture, "Gamma");
    uint8_t tables[3][256];
    fillGamma(tables[0], params.blue);
    fillGamma(tables[1], params.green);
    fillGamma(tables[2], params.red);
    cv::Mat lut(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        lut.at<cv::Vec3b>(0, i) = cv::Vec3b(tables[0][i], tables[1][i], tables[2][i]);
    cv::Mat out;
    cv::LUT(picture, lut, out);
    return out;
}

} // namespace stillmark::imaging
