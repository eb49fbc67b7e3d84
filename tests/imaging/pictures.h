#pragma once

#include <string>

#include <opencv2/core.hpp>

namespace stillmark::test
{

/// A small colourful picture with smooth and sharp parts: w x h, every level of each
/// channel a different function of the position.
cv::Mat fixturePicture(int width = 16, int height = 12);

/// A picture of one colour (blue, green, red order).
cv::Mat flatPicture(int width, int height, cv::Vec3b colour);

/// The same picture run through ImageMagick's convert with the given arguments (between the
/// input and the output), read back as 8-bit BGR. Empty when convert is missing or fails.
cv::Mat magick(const cv::Mat &picture, const std::string &arguments);

/// The largest difference of any channel of any pixel; the sizes must match.
int maxDifference(const cv::Mat &a, const cv::Mat &b);

/// The same, leaving out `border` pixels on every side (where edge rules differ).
int maxDifferenceInside(const cv::Mat &a, const cv::Mat &b, int border);

} // namespace stillmark::test

/// Skips the test when ImageMagick is not installed.
#define REQUIRE_MAGICK()                                                                                               \
    if (!stillmark::test::haveTool("convert"))                                                                         \
    GTEST_SKIP() << "ImageMagick's convert is not installed"
