// Bump map, soft shadow, noise and oil paint, by the properties a user sees.
#include "effects.h"

#include <gtest/gtest.h>

#include "pictures.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::flatPicture;
using stillmark::test::maxDifference;

namespace
{

TEST(Effects, BumpMapKeepsFlatAreasAndLightsTheSlopeFacingTheLight)
{
    const cv::Mat flat = flatPicture(6, 6, { 30, 60, 90 });
    EXPECT_LE(maxDifference(bumpMap(flat, { 135, 45, 5 }), flat), 1);
    // Dark left, bright right: the rise faces left.
    cv::Mat step = flatPicture(10, 6, { 80, 80, 80 });
    // Columns 0 to 4 stay at 80 and columns 5 to 9 become 160, so column 4 is the last dark one
    // before the rise.
    step(cv::Rect(5, 0, 5, 6)).setTo(cv::Scalar(160, 160, 160));
    const cv::Mat fromLeft = bumpMap(step, { 180, 45, 3 });
    const cv::Mat fromRight = bumpMap(step, { 0, 45, 3 });
    // Angle 180 puts the light on the left and 0 on the right. The same pixel beside the rise must
    // therefore brighten in one and darken in the other, while column 0, far from the rise, keeps
    // its 80.
    EXPECT_GT(fromLeft.at<cv::Vec3b>(3, 4)[0], 80);
    EXPECT_LT(fromRight.at<cv::Vec3b>(3, 4)[0], 80);
    EXPECT_EQ(fromLeft.at<cv::Vec3b>(3, 0)[0], 80);
    EXPECT_EQ(maxDifference(bumpMap(step, { 180, 45, 0 }), step), 0) << "no depth, no relief";
}

TEST(Effects, SoftShadowGrowsTheCanvasAndLaysTheShadowBehindThePicture)
{
    const cv::Mat picture = fixturePicture(20, 10);
    // Radius 0 gives a hard edge, so the canvas grows by the offset alone: 20 + 3 by 10 + 2. The
    // shadow colour is given red first, which is why { 0, 0, 255 } reads back as (255, 0, 0).
    const cv::Mat hard = softShadow(picture, { 0, 3, 2, { 0, 0, 255 }, 100, { 255, 255, 255 } });
    ASSERT_EQ(hard.size(), cv::Size(23, 12));
    EXPECT_EQ(maxDifference(hard(cv::Rect(0, 0, 20, 10)), picture), 0);
    EXPECT_EQ(hard.at<cv::Vec3b>(11, 22), cv::Vec3b(255, 0, 0)) << "the shadow's far corner, in its colour";
    EXPECT_EQ(hard.at<cv::Vec3b>(11, 0), cv::Vec3b(255, 255, 255)) << "background where the offset leaves room";

    // Soft, offset up and left: the picture moves right and down by radius + offset.
    const cv::Mat soft = softShadow(picture, { 6, -4, -2, { 0, 0, 0 }, 60, { 255, 255, 255 } });
    // The radius of 6 needs room on both sides and the offset on one, so the picture starts at (6
    // + 4, 6 + 2) = (10, 8).
    ASSERT_EQ(soft.size(), cv::Size(20 + 4 + 12, 10 + 2 + 12));
    EXPECT_EQ(maxDifference(soft(cv::Rect(10, 8, 20, 10)), picture), 0);
    // The shadow's own shape ends at column 25, row 15, and 6 more for the blur reaches column 31,
    // row 21. The last corner lies beyond that and stays background.
    EXPECT_EQ(soft.at<cv::Vec3b>(23, 35), cv::Vec3b(255, 255, 255));
    // Row 7, column 9 touches the picture's corner and lies inside the shadow's shape, which
    // starts at (6, 6). Row 3, column 5 lies outside it, where only the blur reaches.
    const int nearEdge = soft.at<cv::Vec3b>(7, 9)[0];
    const int further = soft.at<cv::Vec3b>(3, 5)[0];
    EXPECT_LT(nearEdge, further) << "the shadow fades outwards";
    // Black at 60 percent takes at most 0.6 * 255 = 153 from the white background.
    EXPECT_GE(nearEdge, 255 - 153) << "never darker than its opacity allows";
}

TEST(Effects, NoiseIsSeededAndCentredOnThePicture)
{
    // Mid-grey leaves more than six deviations of 20 on either side, so clipping can't pull the
    // mean or the spread.
    const cv::Mat grey = flatPicture(64, 64, { 128, 128, 128 });
    EXPECT_EQ(maxDifference(addNoise(grey, { 0, false, 1 }), grey), 0);
    const cv::Mat a = addNoise(grey, { 20, false, 7 });
    EXPECT_EQ(maxDifference(a, addNoise(grey, { 20, false, 7 })), 0);
    EXPECT_GT(maxDifference(a, addNoise(grey, { 20, false, 8 })), 0);
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(a, mean, deviation);
    // With 4096 pixels the mean's own error is about 20 / 64 = 0.31, so 1.5 is a wide margin. The
    // fixed seed keeps the outcome the same from run to run.
    EXPECT_NEAR(mean[1], 128, 1.5);
    EXPECT_NEAR(deviation[1], 20, 2);
    const cv::Mat grain = addNoise(grey, { 20, true, 7 });
    cv::Mat planes[3];
    cv::split(grain, planes);
    EXPECT_EQ(cv::countNonZero(planes[0] != planes[2]), 0) << "grain is the same in every channel";
}

TEST(Effects, OilPaintKeepsFlatAreasAndSwallowsSpecks)
{
    const cv::Mat flat = flatPicture(9, 9, { 20, 40, 60 });
    EXPECT_EQ(maxDifference(oilPaint(flat, { 2, 16 }), flat), 0);
    cv::Mat speck = flat.clone();
    // One odd pixel is outnumbered by the flat colour around it, so the result must equal the flat
    // picture even at (4, 4) itself.
    speck.at<cv::Vec3b>(4, 4) = cv::Vec3b(250, 250, 250);
    EXPECT_EQ(maxDifference(oilPaint(speck, { 2, 16 }), flat), 0);
    // Two halves keep their colours away from the border between them.
    cv::Mat halves = flat.clone();
    // Columns 5 to 8 take the second colour. The checks read columns 1 and 7, clear of the border,
    // where the two colours may compete.
    halves(cv::Rect(5, 0, 4, 9)).setTo(cv::Scalar(200, 180, 160));
    const cv::Mat painted = oilPaint(halves, { 1, 8 });
    EXPECT_EQ(painted.at<cv::Vec3b>(4, 1), cv::Vec3b(20, 40, 60));
    EXPECT_EQ(painted.at<cv::Vec3b>(4, 7), cv::Vec3b(200, 180, 160));
}

} // namespace
