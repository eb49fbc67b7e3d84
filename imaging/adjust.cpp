/*
 * Recolours pictures pixel by pixel, so no result depends on a neighbouring pixel. Contrast and
 * gamma work out the results for all 256 levels first and then look them up, the RGB shift is one
 * saturating addition, and the hue functions calculate in floating point. adjustHsv and adjustHsl
 * share adjustHue, where the two models differ only in how they derive chroma and base. Each
 * public function calls requirePicture before it touches the pixels, which are read as blue,
 * green, red.
 */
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
    // The lower bound keeps the division away from zero. Levels 0 and 255 map to themselves
    // whatever the exponent; value 2 gives exponent 0.5, which lifts level 64 to about 127.75.
    const double exponent = 1.0 / std::clamp(value, 0.1, 10.0);
    for (int i = 0; i < 256; ++i)
        table[i] = clampByte(255.0 * std::pow(i / 255.0, exponent));
}

// One pass for both colour models, in floating point: 8-bit HSV would round the hue to
// 2 degrees, and a round trip through cvtColor costs twice as much. Saturation and value are
// left unclamped; the way back then clips each channel, which keeps the hue of an
// over-saturated colour.
cv::Mat adjustHue(const cv::Mat &picture, const HueParams &params, bool lightness)
{
    // fmod keeps the sign of its argument, so -390 becomes -30 here and 330 after the correction.
    float shift = static_cast<float>(std::fmod(params.hue, 360.0));
    if (shift < 0.0f)
        shift += 360.0f;
    // The floor at zero stops a percentage below -100 from turning into a negative factor, which
    // would swap colours for their opposites.
    const float saturation = static_cast<float>(std::max(0.0, 1.0 + params.saturation / 100.0));
    const float brightness = static_cast<float>(std::max(0.0, 1.0 + params.brightness / 100.0));
    cv::Mat out(picture.size(), CV_8UC3);
    for (int y = 0; y < picture.rows; ++y) {
        const auto *in = picture.ptr<cv::Vec3b>(y);
        auto *o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < picture.cols; ++x) {
            const float b = in[x][0] / 255.0f;
            const float g = in[x][1] / 255.0f;
            const float r = in[x][2] / 255.0f;
            const float top = std::max({ r, g, b });
            const float bottom = std::min({ r, g, b });
            const float spread = top - bottom;
            // A grey pixel has no spread to divide by. Its hue stays 0, which does no harm because
            // its chroma comes out as 0 below.
            float hue = 0.0f;
            if (spread > 0.0f) {
                // Exact comparison works because top is a copy of one of the three channels. The
                // red case can go negative: r 1, g 0, b 0.5 gives -30.
                if (top == r)
                    hue = 60.0f * (g - b) / spread;
                else if (top == g)
                    hue = 60.0f * ((b - r) / spread + 2.0f);
                else
                    hue = 60.0f * ((r - g) / spread + 4.0f);
            }
            hue += shift;
            // The sum lies between -60 and 660, so one turn either way brings it into 0 to 360 and
            // keeps sector below 6.
            while (hue < 0.0f)
                hue += 360.0f;
            while (hue >= 360.0f)
                hue -= 360.0f;
            float chroma = 0.0f;
            float base = 0.0f;
            if (lightness) {
                const float l = (top + bottom) / 2.0f;
                // The widest spread possible at this lightness: 1 at mid-grey, 0 at black and
                // white, where the division has to be skipped.
                const float width = 1.0f - std::abs(2.0f * l - 1.0f);
                const float s = width > 0.0f ? spread / width : 0.0f;
                const float l2 = l * brightness;
                // Lightness beyond 1 counts as white here: l 0.75 doubled gives l2 1.5, chroma 0
                // and base 1.5, which clips to white in every channel.
                chroma = (1.0f - std::abs(2.0f * std::min(l2, 1.0f) - 1.0f)) * s * saturation;
                base = l2 - chroma / 2.0f;
            } else {
                const float s = top > 0.0f ? spread / top : 0.0f;
                const float v = top * brightness;
                chroma = v * s * saturation;
                base = v - chroma;
            }
            const float sector = hue / 60.0f;
            // The second-largest channel climbs from 0 to chroma in even sectors and falls back in
            // odd ones. Hue 90 is sector 1.5 and gives half the chroma.
            const float middle = chroma * (1.0f - std::abs(std::fmod(sector, 2.0f) - 1.0f));
            float rgb[3] = { 0, 0, 0 };
            switch (static_cast<int>(sector)) {
            case 0:
                rgb[0] = chroma, rgb[1] = middle;
                break;
            case 1:
                rgb[0] = middle, rgb[1] = chroma;
                break;
            case 2:
                rgb[1] = chroma, rgb[2] = middle;
                break;
            case 3:
                rgb[1] = middle, rgb[2] = chroma;
                break;
            case 4:
                rgb[0] = middle, rgb[2] = chroma;
                break;
            default:
                rgb[0] = chroma, rgb[2] = middle;
                break;
            }
            // rgb holds red first while the picture stores blue first, hence the reversed indexes.
            o[x] = cv::Vec3b(clampByte((rgb[2] + base) * 255.0f), clampByte((rgb[1] + base) * 255.0f),
                clampByte((rgb[0] + base) * 255.0f));
        }
    }
    return out;
}

} // namespace

cv::Mat contrast(const cv::Mat &picture, const ContrastParams &params)
{
    requirePicture(picture, "Contrast");
    const int c = std::clamp(params.contrast, -100, 100);
    const double factor = c >= 0 ? 1.0 + 3.0 * c / 100.0 : (100.0 + c) / 100.0;
    // The product is still an integer and only the division is floating point, so a brightness of
    // 1 shifts by 2.55 levels.
    const double offset = std::clamp(params.brightness, -100, 100) * 255 / 100.0;
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = clampByte((i - 127.5) * factor + 127.5 + offset);
    return applyTable(picture, table);
}

cv::Mat adjustHsv(const cv::Mat &picture, const HueParams &params)
{
    requirePicture(picture, "HSV");
    if (params.hue == 0.0) {
        // Without a hue turn no round trip is needed: with the hue fixed, every channel lies
        // at the same fraction of the way from the value (the largest channel) down to zero
        // saturation, so scaling saturation by s and value by v gives v * (max - s * (max - c)).
        const float s = static_cast<float>(std::max(0.0, 1.0 + params.saturation / 100.0));
        const float v = static_cast<float>(std::max(0.0, 1.0 + params.brightness / 100.0));
        cv::Mat out(picture.size(), CV_8UC3);
        for (int y = 0; y < picture.rows; ++y) {
            const auto *in = picture.ptr<cv::Vec3b>(y);
            auto *o = out.ptr<cv::Vec3b>(y);
            for (int x = 0; x < picture.cols; ++x) {
                const float top = std::max({ in[x][0], in[x][1], in[x][2] });
                // With s 0.5 and v 1, a pixel of 200, 100, 50 becomes 200, 150, 125: the largest
                // channel stays and the others move halfway towards it.
                for (int c = 0; c < 3; ++c)
                    o[x][c] = clampByte(v * (top - s * (top - in[x][c])));
            }
        }
        return out;
    }
    return adjustHue(picture, params, false);
}

cv::Mat adjustHsl(const cv::Mat &picture, const HueParams &params)
{
    requirePicture(picture, "HSL");
    return adjustHue(picture, params, true);
}

cv::Mat shiftRgb(const cv::Mat &picture, const RgbShift &shift)
{
    requirePicture(picture, "RGB");
    cv::Mat out;
    // cv::add saturates, so 250 + 10 stops at 255 and 5 - 10 at 0. The scalar lists blue first to
    // match the channel order.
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
    // A three-channel table makes cv::LUT use a separate curve for each channel; a single-channel
    // one would apply the same curve to all three.
    cv::Mat lut(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        lut.at<cv::Vec3b>(0, i) = cv::Vec3b(tables[0][i], tables[1][i], tables[2][i]);
    cv::Mat out;
    cv::LUT(picture, lut, out);
    return out;
}

} // namespace stillmark::imaging
