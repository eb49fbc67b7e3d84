// Flips, turns, resizing, cropping and the lens, against hand-worked positions and ImageMagick.
#include "geometry.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "pictures.h"
#include "toolrun.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::magick;
using stillmark::test::maxDifference;

namespace
{

TEST(Geometry, FlipsMirrorEveryPixelExactlyAsImageMagickDoes)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(7, 5);
    const cv::Mat vertical = flip(picture, FlipDirection::Vertical);
    const cv::Mat horizontal = flip(picture, FlipDirection::Horizontal);
    // at() takes the row first. With 5 rows, row 0 swaps with row 4; with 7 columns, column 0
    // swaps with column 6.
    EXPECT_EQ(vertical.at<cv::Vec3b>(0, 2), picture.at<cv::Vec3b>(4, 2));
    EXPECT_EQ(horizontal.at<cv::Vec3b>(1, 0), picture.at<cv::Vec3b>(1, 6));
    // ImageMagick's -flip turns top to bottom and its -flop turns left to right.
    EXPECT_EQ(maxDifference(vertical, magick(picture, "-flip")), 0);
    EXPECT_EQ(maxDifference(horizontal, magick(picture, "-flop")), 0);
    EXPECT_EQ(maxDifference(flip(vertical, FlipDirection::Vertical), picture), 0);
}

TEST(Geometry, QuarterTurnsKeepEveryPixelAndMatchImageMagick)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(6, 4);
    // ImageMagick turns clockwise for positive angles; ours turn counter-clockwise.
    for (const auto &[angle, magickAngle] :
        std::initializer_list<std::pair<double, const char *>> { { 90, "-90" }, { -90, "90" }, { 180, "180" } }) {
        // Smoothing is on, yet quarter turns must still be exact, so they may not be blended. A
        // turn by 90 swaps width and height, and maxDifference throws if the sizes differ, so the
        // 4 x 6 canvas is checked too.
        const cv::Mat turned = rotate(picture, { angle, { 0, 0, 0 }, true });
        EXPECT_EQ(maxDifference(turned, magick(picture, std::string("-rotate ") + magickAngle)), 0) << angle;
    }
    EXPECT_EQ(maxDifference(rotate(picture, { 360, {}, true }), picture), 0);
}

TEST(Geometry, AnyAngleGrowsTheCanvasAndFillsTheCornersWithTheBackground)
{
    const cv::Mat picture = stillmark::test::flatPicture(40, 20, { 10, 20, 30 });
    // The flat picture's colour is given blue first and the background red first, so { 200, 100,
    // 50 } reads back as (50, 100, 200) in the corner.
    const cv::Mat turned = rotate(picture, { 30, { 200, 100, 50 }, true });
    // 40 cos 30 + 20 sin 30 = 44.64; 40 sin 30 + 20 cos 30 = 37.32.
    EXPECT_EQ(turned.size(), cv::Size(45, 38));
    EXPECT_EQ(turned.at<cv::Vec3b>(0, 0), cv::Vec3b(50, 100, 200));
    // The middle of the 45 x 38 canvas still shows the picture.
    EXPECT_EQ(turned.at<cv::Vec3b>(19, 22), cv::Vec3b(10, 20, 30));
    const cv::Mat sharp = rotate(picture, { 30, { 200, 100, 50 }, false });
    for (int y = 0; y < sharp.rows; ++y) {
        for (int x = 0; x < sharp.cols; ++x) {
            const cv::Vec3b p = sharp.at<cv::Vec3b>(y, x);
            // ASSERT ends the test at the first blended pixel; EXPECT could report up to 45 * 38 =
            // 1710 of them.
            ASSERT_TRUE(p == cv::Vec3b(50, 100, 200) || p == cv::Vec3b(10, 20, 30))
                << "no blended edge without smoothing";
        }
    }
}

TEST(Geometry, ResizeByPixelsWithEachFilter)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(8, 6);
    const cv::Mat doubled = resize(picture, { 16, 12, ResizeFilter::Nearest });
    // Each source pixel covers a 2 x 2 block, so row 5, column 7 comes from row 5 / 2 = 2, column
    // 7 / 2 = 3.
    EXPECT_EQ(doubled.at<cv::Vec3b>(5, 7), picture.at<cv::Vec3b>(2, 3));
    // The ! makes ImageMagick take the size as given and not fit it to the picture's proportions.
    EXPECT_EQ(maxDifference(doubled, magick(picture, "-sample 16x12!")), 0);
    // Halving by area is the mean of each 2 x 2 block, as ImageMagick's -scale.
    const cv::Mat halved = resize(picture, { 4, 3, ResizeFilter::Area });
    EXPECT_LE(maxDifference(halved, magick(picture, "-scale 4x3!")), 1);
    EXPECT_EQ(resize(picture, { 20, 5, ResizeFilter::Bicubic }).size(), cv::Size(20, 5));
    EXPECT_THROW(resize(picture, { 0, 5, ResizeFilter::Bilinear }), stillmark::InvalidArgument);

    // With the proportions kept, the width decides and 999 is ignored: 576 * 360 / 720 = 288.
    EXPECT_EQ(resizedSize({ 720, 576 }, 360, 999, true), cv::Size(360, 288));
    EXPECT_EQ(resizedSize({ 720, 576 }, 360, 999, false), cv::Size(360, 999));
    // 2 * 100 / 720 = 0.28 would round to no height at all, so a side never drops below 1 here.
    EXPECT_EQ(resizedSize({ 720, 2 }, 100, 50, true), cv::Size(100, 1));
}

TEST(Geometry, CropClipsToThePictureAndRefusesARectangleOutsideIt)
{
    const cv::Mat picture = fixturePicture(10, 8);
    // The rectangle starts at column 6, row 5 and runs past both edges, which leaves 10 - 6 = 4
    // columns and 8 - 5 = 3 rows.
    const cv::Mat part = crop(picture, { 6, 5, 10, 10 });
    ASSERT_EQ(part.size(), cv::Size(4, 3));
    EXPECT_EQ(part.at<cv::Vec3b>(0, 0), picture.at<cv::Vec3b>(5, 6));
    EXPECT_EQ(part.at<cv::Vec3b>(2, 3), picture.at<cv::Vec3b>(7, 9));
    // Column 10 is the first one past a picture 10 wide, so nothing is left to keep; the next call
    // asks for no width. Both are refused and don't give an empty picture.
    EXPECT_THROW(crop(picture, { 10, 0, 5, 5 }), stillmark::InvalidArgument);
    EXPECT_THROW(crop(picture, { 2, 2, 0, 3 }), stillmark::InvalidArgument);
}

TEST(Geometry, TheLensMovesPointsByTheSquareOfTheirDistanceAndKeepsItsCentre)
{
    // Blue holds the x coordinate, so a sample shows where it came from.
    cv::Mat picture(201, 201, CV_8UC3);
    // 201 pixels a side keep each coordinate within 8 bits and put the centre exactly on pixel
    // (100, 100).
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 201; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(x), uint8_t(y), 90);
    // Strength 0 must map each pixel to itself, with no loss from resampling.
    EXPECT_EQ(maxDifference(lens(picture, { 0, 0.5, 0.5 }), picture), 0);
    // A positive strength shows points nearer the centre than the pixel's own place, a negative
    // one points further out.
    const cv::Mat barrel = lens(picture, { 50, 0.5, 0.5 });
    EXPECT_EQ(barrel.at<cv::Vec3b>(100, 100), picture.at<cv::Vec3b>(100, 100));
    // x = 200 lies 100 / 142.13 = 0.7036 half-diagonals out: it shows x = 100 + 100 * (1 - 0.5 * 0.495).
    EXPECT_NEAR(barrel.at<cv::Vec3b>(100, 200)[0], 175.25, 1.0);
    // Pincushion: x = 150 (0.3518 out) shows x = 100 + 50 * (1 + 0.5 * 0.1238), further out.
    EXPECT_NEAR(lens(picture, { -50, 0.5, 0.5 }).at<cv::Vec3b>(100, 150)[0], 153.1, 1.0);
}

TEST(Geometry, EveryOperationRefusesAnEmptyOrGreyPicture)
{
    // One channel instead of three. The crop rectangle and the resize target would suit a 4 x 4
    // colour picture, so there the refusal must come from the picture itself.
    const cv::Mat grey(4, 4, CV_8UC1, cv::Scalar(1));
    for (const cv::Mat &bad : { cv::Mat(), grey }) {
        EXPECT_THROW(flip(bad, FlipDirection::Vertical), stillmark::InvalidArgument);
        EXPECT_THROW(rotate(bad, {}), stillmark::InvalidArgument);
        EXPECT_THROW(resize(bad, { 2, 2 }), stillmark::InvalidArgument);
        EXPECT_THROW(crop(bad, { 0, 0, 1, 1 }), stillmark::InvalidArgument);
        EXPECT_THROW(lens(bad, {}), stillmark::InvalidArgument);
    }
}

} // namespace
