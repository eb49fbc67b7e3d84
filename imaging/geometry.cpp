/*
 * Changes where pixels sit: mirroring, turning, scaling, cutting and lens distortion. The exact
 * cases (flips, quarter turns, crops) move or copy pixels, while the others resample them through
 * OpenCV. Free rotation and the lens work backwards, finding for each output pixel the source
 * position to read. Sizes and rectangles that leave no pixels raise InvalidArgument, and
 * resizedSize() is plain arithmetic that touches no picture.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "errors.h"

namespace stillmark::imaging
{

cv::Mat flip(const cv::Mat &picture, FlipDirection direction)
{
    requirePicture(picture, "Flip");
    cv::Mat out;
    // OpenCV's code 0 reverses the order of the rows, 1 that of the columns.
    cv::flip(picture, out, direction == FlipDirection::Vertical ? 0 : 1);
    return out;
}

cv::Mat rotate(const cv::Mat &picture, const RotateParams &params)
{
    requirePicture(picture, "Rotate");
    const double turns = params.angle / 90.0;
    // The tolerance lets an angle with rounding noise still count as a quarter turn.
    if (std::abs(turns - std::round(turns)) < 1e-9) {
        // Quarter turns keep every pixel: no sampling, no background.
        const int quarter = ((static_cast<int>(std::lround(turns)) % 4) + 4) % 4;
        if (quarter == 0)
            return picture.clone();
        cv::Mat out;
        cv::rotate(picture, out,
            quarter == 1       ? cv::ROTATE_90_COUNTERCLOCKWISE
                : quarter == 2 ? cv::ROTATE_180
                               : cv::ROTATE_90_CLOCKWISE);
        return out;
    }
    const double radians = params.angle * CV_PI / 180.0;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // The bounding box of the turned picture: 200 x 100 at 30 degrees needs 173.2 + 50 = 223.2, so
    // 224 columns, and 100 + 86.6, so 187 rows. The small subtraction stops rounding noise from
    // adding an empty column or row.
    const int width = static_cast<int>(std::ceil(picture.cols * c + picture.rows * s - 1e-6));
    const int height = static_cast<int>(std::ceil(picture.cols * s + picture.rows * c - 1e-6));
    // Pixel centres have whole coordinates, so the middle of n pixels is (n - 1) / 2.
    const cv::Point2f centre((picture.cols - 1) / 2.0f, (picture.rows - 1) / 2.0f);
    cv::Mat matrix = cv::getRotationMatrix2D(centre, params.angle, 1.0);
    // The matrix turns about the old middle; this shift carries that point to the middle of the
    // larger canvas, without which corners would be cut off.
    matrix.at<double>(0, 2) += (width - 1) / 2.0 - centre.x;
    matrix.at<double>(1, 2) += (height - 1) / 2.0 - centre.y;
    cv::Mat out;
    cv::warpAffine(picture, out, matrix, cv::Size(width, height), params.smooth ? cv::INTER_LINEAR : cv::INTER_NEAREST,
        cv::BORDER_CONSTANT, params.background.toScalar());
    return out;
}

cv::Mat resize(const cv::Mat &picture, const ResizeParams &params)
{
    requirePicture(picture, "Resize");
    if (params.width < 1 || params.height < 1)
        throw InvalidArgument("Resize: the new size must be at least 1 x 1 pixels.");
    int method = cv::INTER_CUBIC;
    switch (params.filter) {
    case ResizeFilter::Nearest:
        method = cv::INTER_NEAREST_EXACT;
        break;
    case ResizeFilter::Bilinear:
        method = cv::INTER_LINEAR;
        break;
    case ResizeFilter::Bicubic:
        method = cv::INTER_CUBIC;
        break;
    case ResizeFilter::Area:
        method = cv::INTER_AREA;
        break;
    }
    cv::Mat out;
    // The zero factors make OpenCV derive each axis from the given size, so the aspect ratio can
    // change here; resizedSize() computes a size that keeps it.
    cv::resize(picture, out, cv::Size(params.width, params.height), 0, 0, method);
    return out;
}

cv::Size resizedSize(cv::Size original, int width, int height, bool keepAspect)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // The passed height is ignored here: 4000 x 3000 at width 1000 gives 750. The double avoids
    // both integer division and overflow, and an original without width leaves the passed height
    // in force.
    if (keepAspect && original.width > 0)
        height = std::max(1, static_cast<int>(std::lround(double(width) * original.height / original.width)));
    return { width, height };
}

cv::Mat crop(const cv::Mat &picture, const cv::Rect &rectangle)
{
    requirePicture(picture, "Crop");
    // The intersection keeps the overlap: x = -10 with width 30 becomes x = 0 with width 20 on a
    // picture at least that wide.
    const cv::Rect inside = rectangle & cv::Rect(0, 0, picture.cols, picture.rows);
    if (inside.empty())
        throw InvalidArgument("Crop: the rectangle lies outside the picture.");
    // A bare sub-rectangle would share the input's pixels; the clone makes the result independent.
    return picture(inside).clone();
}

cv::Mat lens(const cv::Mat &picture, const LensParams &params)
{
    requirePicture(picture, "Lens");
    const double k = std::clamp(params.strength, -100.0, 100.0) / 100.0;
    const float cx = static_cast<float>(params.centerX * (picture.cols - 1));
    const float cy = static_cast<float>(params.centerY * (picture.rows - 1));
    // With the centre in the middle, r reaches about 1 at the corners; an off-middle centre takes
    // it beyond 1 on the far side.
    const double half = std::hypot(picture.cols, picture.rows) / 2.0;
    cv::Mat mapX(picture.size(), CV_32FC1);
    cv::Mat mapY(picture.size(), CV_32FC1);
    for (int y = 0; y < picture.rows; ++y) {
        auto *rowX = mapX.ptr<float>(y);
        auto *rowY = mapY.ptr<float>(y);
        const double dy = y - cy;
        for (int x = 0; x < picture.cols; ++x) {
            const double dx = x - cx;
            const double r = std::hypot(dx, dy) / half;
            // At strength 50 and r = 1 the scale is 0.5, so that pixel reads from halfway to the
            // centre. A negative strength gives scales above 1, which can point outside the
            // picture, where the edge is repeated.
            const double scale = 1.0 - k * r * r;
            rowX[x] = static_cast<float>(cx + dx * scale);
            rowY[x] = static_cast<float>(cy + dy * scale);
        }
    }
    cv::Mat out;
    cv::remap(picture, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

} // namespace stillmark::imaging
