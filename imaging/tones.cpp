/*
 * Tone corrections built on 256-entry tables. Levels and curves compute a table from their
 * parameters and hand it to applyTable(), while equalisation derives one table per channel from
 * the histogram. autoEnhance() chains the parts: it reads the luma histogram, picks the ends, runs
 * levels() and passes the result to adjustHsv(). Out-of-range parameters are clamped rather than
 * refused, in an order that keeps the divisors from becoming zero.
 */
#include "tones.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <opencv2/imgproc.hpp>

#include "adjust.h"

namespace stillmark::imaging
{

const std::array<uint32_t, 256> &Histogram::of(Channels channels) const
{
    switch (channels) {
    case Channels::Red:
        return red;
    case Channels::Green:
        return green;
    case Channels::Blue:
        return blue;
    // All has no counts of its own and falls through to the luma.
    case Channels::All:
        break;
    }
    return luma;
}

Histogram histogram(const cv::Mat &picture)
{
    requirePicture(picture, "Histogram");
    Histogram counts;
    const cv::Mat grey = luma(picture);
    for (int y = 0; y < picture.rows; ++y) {
        // Rows are fetched one by one, since a Mat that views part of another has gaps between
        // them.
        const auto *row = picture.ptr<cv::Vec3b>(y);
        const auto *greyRow = grey.ptr<uint8_t>(y);
        for (int x = 0; x < picture.cols; ++x) {
            ++counts.blue[row[x][0]];
            ++counts.green[row[x][1]];
            ++counts.red[row[x][2]];
            ++counts.luma[greyRow[x]];
        }
    }
    return counts;
}

cv::Mat levels(const cv::Mat &picture, const LevelsParams &params)
{
    requirePicture(picture, "Levels");
    const int black = std::clamp(params.inBlack, 0, 254);
    // White is kept at least one above black, so the division below never meets zero.
    const int white = std::clamp(params.inWhite, black + 1, 255);
    const double exponent = 1.0 / std::clamp(params.gamma, 0.1, 10.0);
    const double outBlack = std::clamp(params.outBlack, 0, 255);
    const double outWhite = std::clamp(params.outWhite, 0, 255);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
        const double t = (std::clamp(i, black, white) - black) / double(white - black);
        // With black 50, white 200 and gamma 2, level 125 gives t = 0.5, then 0.5 ^ 0.5 = 0.707,
        // then 180. An outBlack above outWhite inverts the tones.
        table[i] = clampByte(outBlack + (outWhite - outBlack) * std::pow(t, exponent));
    }
    return applyTable(picture, table, params.channels);
}

std::array<uint8_t, 256> curveTable(std::vector<CurvePoint> points)
{
    // Sorted by x, a later point replacing an earlier one at the same x.
    std::map<int, int> byX;
    for (const CurvePoint &p : points)
        byX[std::clamp(p.x, 0, 255)] = std::clamp(p.y, 0, 255);
    std::array<uint8_t, 256> table {};
    // Without points the curve is the identity; a single point, handled below, gives a constant
    // table.
    if (byX.empty()) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(i);
        return table;
    }
    std::vector<double> xs;
    std::vector<double> ys;
    for (const auto &[x, y] : byX) {
        xs.push_back(x);
        ys.push_back(y);
    }
    const size_t n = xs.size();
    if (n == 1) {
        table.fill(static_cast<uint8_t>(ys[0]));
        return table;
    }
    // Fritsch-Carlson tangents: a monotone run of points gives a monotone curve.
    std::vector<double> slopes(n - 1);
    // The map's keys are distinct and ascending, so the difference in x is at least 1.
    for (size_t i = 0; i + 1 < n; ++i)
        slopes[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    std::vector<double> tangents(n);
    tangents[0] = slopes[0];
    tangents[n - 1] = slopes[n - 2];
    // Where the slope changes sign or is flat the point is a local extreme, and a zero tangent
    // keeps the curve from passing it.
    for (size_t i = 1; i + 1 < n; ++i)
        tangents[i] = slopes[i - 1] * slopes[i] <= 0.0 ? 0.0 : (slopes[i - 1] + slopes[i]) / 2.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        // A flat segment needs flat ends, and would divide by zero below.
        if (slopes[i] == 0.0) {
            tangents[i] = tangents[i + 1] = 0.0;
            continue;
        }
        const double a = tangents[i] / slopes[i];
        const double b = tangents[i + 1] / slopes[i];
        const double length = a * a + b * b;
        // Tangents too steep for their segment are shortened together until a * a + b * b = 9. For
        // (0, 0), (100, 10), (200, 210) the first slope is 0.1 and the middle tangent 1.05, so a =
        // 1, b = 10.5 and the middle tangent drops to about 0.3. The next segment starts from the
        // reduced value and can only shrink it further, so the limit already met here still holds.
        if (length > 9.0) {
            const double scale = 3.0 / std::sqrt(length);
            tangents[i] = scale * a * slopes[i];
            tangents[i + 1] = scale * b * slopes[i];
        }
    }
    size_t segment = 0;
    for (int level = 0; level < 256; ++level) {
        if (level <= xs[0]) {
            table[level] = static_cast<uint8_t>(ys[0]);
            continue;
        }
        if (level >= xs[n - 1]) {
            table[level] = static_cast<uint8_t>(ys[n - 1]);
            continue;
        }
        // Levels rise, so the segment only moves forward. Those at or past the last point were
        // handled above, which keeps segment + 1 in range.
        while (level > xs[segment + 1])
            ++segment;
        const double h = xs[segment + 1] - xs[segment];
        const double t = (level - xs[segment]) / h;
        const double t2 = t * t;
        const double t3 = t2 * t;
        // Cubic Hermite form: it meets both end points, and h turns the tangents from per level to
        // per segment. For (0, 0) and (100, 200), level 50 gives 25 + 100 - 25 = 100.
        const double value = (2 * t3 - 3 * t2 + 1) * ys[segment] + (t3 - 2 * t2 + t) * h * tangents[segment]
            + (-2 * t3 + 3 * t2) * ys[segment + 1] + (t3 - t2) * h * tangents[segment + 1];
        table[level] = clampByte(value);
    }
    return table;
}

cv::Mat curve(const cv::Mat &picture, const CurveParams &params)
{
    requirePicture(picture, "Curve");
    const std::array<uint8_t, 256> table = curveTable(params.points);
    // applyTable() takes a reference to a plain array, which std::array does not convert to.
    uint8_t raw[256];
    std::copy(table.begin(), table.end(), raw);
    return applyTable(picture, raw, params.channels);
}

cv::Mat equalize(const cv::Mat &picture, const EqualizeParams &params)
{
    requirePicture(picture, "Equalize");
    const int low = std::clamp(params.low, 0, 255);
    // Clamping against low makes a reversed range collapse to one level, which leaves the picture
    // unchanged.
    const int high = std::clamp(params.high, low, 255);
    const Histogram counts = histogram(picture);
    cv::Mat lut(1, 256, CV_8UC3);
    // Same order as the picture's channels, since c also selects the channel of the lookup table.
    const std::array<uint32_t, 256> *channels[3] = { &counts.blue, &counts.green, &counts.red };
    for (int c = 0; c < 3; ++c) {
        const std::array<uint32_t, 256> &h = *channels[c];
        double cumulative[256];
        double running = 0;
        for (int i = 0; i < 256; ++i) {
            running += h[i];
            cumulative[i] = running;
        }
        const double span = cumulative[high] - cumulative[low];
        for (int i = 0; i < 256; ++i) {
            uint8_t value = static_cast<uint8_t>(i);
            // A span of 0 means no pixels lie above low within the range, so its levels stay as
            // they are.
            if (i >= low && i <= high && span > 0)
                value = clampByte(low + (high - low) * (cumulative[i] - cumulative[low]) / span);
            lut.at<cv::Vec3b>(0, i)[c] = value;
        }
    }
    cv::Mat out;
    cv::LUT(picture, lut, out);
    return out;
}

cv::Mat autoEqualize(const cv::Mat &picture)
{
    return equalize(picture, { 0, 255 });
}

cv::Mat autoEnhance(const cv::Mat &picture, const AutoEnhanceParams &params)
{
    requirePicture(picture, "Auto-Enhance");
    // Binding the reference to a member of the temporary keeps the whole Histogram alive until the
    // function ends.
    const std::array<uint32_t, 256> &counts = histogram(picture).luma;
    const double total = double(picture.total());
    const double clipped = total * std::clamp(params.clip, 0.0, 49.0) / 100.0;
    int black = 0;
    // Stops at the first level where the running count exceeds the allowance. Of 10000 pixels at
    // 0.5 percent, 50 may go: counts of 30, 15 and 10 add up to 30, 45, 55, so black becomes 2.
    // The bound is tested before the index moves.
    for (double seen = counts[0]; black < 255 && seen <= clipped; seen += counts[++black]) { }
    int white = 255;
    for (double seen = counts[255]; white > 0 && seen <= clipped; seen += counts[--white]) { }
    // A picture of a single luma level puts both ends on the same value; there is nothing to
    // stretch, so it goes on unchanged to the saturation step.
    cv::Mat stretched = white > black ? levels(picture, { black, white, 1.0, 0, 255, Channels::All }) : picture;
    return adjustHsv(stretched, { 0.0, params.saturation, 0.0 });
}

} // namespace stillmark::imaging
