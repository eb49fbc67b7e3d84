// Convolution kernels, unsharp masking, morphology and the blur family.
#include "filters.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "pictures.h"
#include "toolrun.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::flatPicture;
using stillmark::test::magick;
using stillmark::test::maxDifference;
using stillmark::test::maxDifferenceInside;

namespace
{

/// Black with one white pixel in the middle.
cv::Mat dot(int side)
{
    cv::Mat picture = flatPicture(side, side, { 0, 0, 0 });
    picture.at<cv::Vec3b>(side / 2, side / 2) = cv::Vec3b(255, 255, 255);
    return picture;
}

/// Left half black, right half of the given level.
cv::Mat step(int level)
{
    cv::Mat picture = flatPicture(8, 4, { 0, 0, 0 });
    picture(cv::Rect(4, 0, 4, 4)).setTo(cv::Scalar(level, level, level));
    return picture;
}

TEST(Filters, UserKernelsWithDivisorAndBias)
{
    const cv::Mat picture = fixturePicture();
    EXPECT_EQ(maxDifference(userFilter(picture, {}), picture), 0);
    // A 3 x 3 box over the dot: 255 / 9 = 28.3 in the dot's neighbourhood, plus the bias.
    const cv::Mat boxed = userFilter(dot(5), { 3, std::vector<int>(9, 1), 9, 10 });
    EXPECT_EQ(boxed.at<cv::Vec3b>(1, 1), cv::Vec3b(38, 38, 38));
    EXPECT_EQ(boxed.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 10, 10));
    // 5 x 5, divisor 0 counts as 1: the picture moved by the off-centre weight.
    std::vector<int> shift(25, 0);
    shift[2 * 5 + 3] = 1;
    const cv::Mat moved = userFilter(dot(5), { 5, shift, 0, 0 });
    EXPECT_EQ(moved.at<cv::Vec3b>(2, 1), cv::Vec3b(255, 255, 255));
    EXPECT_THROW(userFilter(picture, { 4, std::vector<int>(16, 1), 1, 0 }), stillmark::InvalidArgument);
    EXPECT_THROW(userFilter(picture, { 3, std::vector<int>(8, 1), 1, 0 }), stillmark::InvalidArgument);
}

TEST(Filters, SharpenAndBlurMatchImageMagickInside)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(24, 18);
    // Kernel widths differ at the edges, so the border is left out; levels within 3.
    EXPECT_LE(maxDifferenceInside(sharpen(picture, { 100, 1.0 }), magick(picture, "-unsharp 0x1+1+0"), 3), 3);
    EXPECT_LE(maxDifferenceInside(blur(picture, 1.5), magick(picture, "-blur 0x1.5"), 4), 2);
    EXPECT_EQ(
        maxDifference(sharpen(flatPicture(6, 6, { 9, 99, 199 }), { 300, 2 }), flatPicture(6, 6, { 9, 99, 199 })), 0);
}

TEST(Filters, MorphologyMatchesImageMagickExactly)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(20, 14);
    struct Case
    {
        MorphParams params;
        const char *morphology;
    };
    for (const Case &c : std::initializer_list<Case> {
             { { MorphOperation::Erode, 3 }, "Erode Square:1" },
             { { MorphOperation::Dilate, 5 }, "Dilate Square:2" },
             { { MorphOperation::Open, 3 }, "Open Square:1" },
             { { MorphOperation::Close, 3 }, "Close Square:1" },
         })
        EXPECT_EQ(
            maxDifference(morph(picture, c.params), magick(picture, std::string("-morphology ") + c.morphology)), 0)
            << c.morphology;
}

TEST(Filters, MotionBlurSpreadsADotAlongItsAngle)
{
    const cv::Mat horizontal = motionBlur(dot(15), { 5, 0 });
    for (int x = 5; x <= 9; ++x)
        EXPECT_EQ(horizontal.at<cv::Vec3b>(7, x)[0], 51) << x;
    EXPECT_EQ(horizontal.at<cv::Vec3b>(7, 10)[0], 0);
    EXPECT_EQ(horizontal.at<cv::Vec3b>(6, 7)[0], 0);
    const cv::Mat vertical = motionBlur(dot(15), { 5, 90 });
    EXPECT_EQ(vertical.at<cv::Vec3b>(5, 7)[0], 51);
    EXPECT_EQ(vertical.at<cv::Vec3b>(7, 5)[0], 0);
    EXPECT_EQ(maxDifference(motionBlur(dot(15), { 1, 30 }), dot(15)), 0);
}

TEST(Filters, EdgesAndEmbossOnAStep)
{
    // Sobel across a step of 10: 4 * 10 = 40 on both columns beside it, nothing elsewhere.
    const cv::Mat edges = detectEdges(step(10));
    EXPECT_EQ(edges.at<cv::Vec3b>(1, 3), cv::Vec3b(40, 40, 40));
    EXPECT_EQ(edges.at<cv::Vec3b>(1, 4), cv::Vec3b(40, 40, 40));
    EXPECT_EQ(edges.at<cv::Vec3b>(1, 1), cv::Vec3b(0, 0, 0));
    const cv::Mat relief = emboss(step(10));
    EXPECT_EQ(relief.at<cv::Vec3b>(1, 1), cv::Vec3b(128, 128, 128)) << "flat is mid-grey";
    // Left of the step the kernel's right column (0, 1, 1) sees 10 twice: 128 + 20.
    EXPECT_EQ(relief.at<cv::Vec3b>(1, 3), cv::Vec3b(148, 148, 148));
}

} // namespace
