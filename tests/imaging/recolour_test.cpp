// Greyscale, sepia, negative, posterise, threshold and colourise.
#include "recolour.h"

#include <gtest/gtest.h>

#include "pictures.h"
#include "toolrun.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::flatPicture;
using stillmark::test::magick;
using stillmark::test::maxDifference;

namespace
{

TEST(Recolour, MatchImageMagick)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture();
    EXPECT_LE(maxDifference(greyscale(picture), magick(picture, "-grayscale Rec601Luma")), 1);
    EXPECT_EQ(maxDifference(negative(picture), magick(picture, "-negate")), 0);
    EXPECT_LE(maxDifference(posterize(picture, 4), magick(picture, "-posterize 4")), 1);
    EXPECT_LE(maxDifference(colorize(picture, { { 255, 160, 64 }, 30 }),
                  magick(picture, "-fill 'rgb(255,160,64)' -colorize 30%")),
        1);
}

TEST(Recolour, HandWorkedLevels)
{
    // Sepia of (R 210, G 150, B 100): red 0.393 * 210 + 0.769 * 150 + 0.189 * 100 = 216.78, green 192.99, blue 150.32.
    EXPECT_EQ(sepia(flatPicture(1, 1, { 100, 150, 210 })).at<cv::Vec3b>(0, 0), cv::Vec3b(150, 193, 217));
    EXPECT_EQ(sepia(flatPicture(1, 1, { 100, 150, 200 }), 0).at<cv::Vec3b>(0, 0), cv::Vec3b(100, 150, 200));
    // Posterise to 2 levels: below the middle black, above white.
    EXPECT_EQ(posterize(flatPicture(1, 1, { 127, 128, 3 }), 2).at<cv::Vec3b>(0, 0), cv::Vec3b(0, 255, 0));
    // Threshold on the luma: (R 200, G 100, B 0) has luma 118.5.
    const cv::Mat orange = flatPicture(1, 1, { 0, 100, 200 });
    EXPECT_EQ(threshold(orange, 118).at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(threshold(orange, 120).at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(colorize(orange, { { 0, 0, 255 }, 100 }).at<cv::Vec3b>(0, 0), cv::Vec3b(255, 0, 0));
}

} // namespace
