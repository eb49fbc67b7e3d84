// The spectrum view and the frequency filters, by what they must keep and remove.
#include "fft.h"

#include <gtest/gtest.h>

#include "pictures.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::flatPicture;
using stillmark::test::maxDifference;

namespace
{

/// Vertical stripes four pixels apart: one strong frequency besides the mean.
cv::Mat stripes(int width, int height)
{
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) = x % 4 < 2 ? cv::Vec3b(200, 150, 100) : cv::Vec3b(40, 50, 60);
    return picture;
}

TEST(Fft, FiltersThatPassEverythingGiveThePictureBack)
{
    const cv::Mat picture = fixturePicture(17, 11);
    for (const FrequencyParams &params : std::initializer_list<FrequencyParams> {
             { FrequencyBand::LowPass, 200, 0 },
             { FrequencyBand::HighPass, 0, 0 },
             { FrequencyBand::BandPass, 0, 200 },
         })
        EXPECT_LE(maxDifference(frequencyFilter(picture, params), picture), 1) << int(params.band);
}

TEST(Fft, ALowPassRemovesTheStripesAndAHighPassKeepsThemOnTheMean)
{
    const cv::Mat picture = stripes(32, 16);
    // The stripes sit at a quarter of the width: radius 50 of the shorter side's edge.
    const cv::Mat low = frequencyFilter(picture, { FrequencyBand::LowPass, 20, 0 });
    EXPECT_EQ(maxDifference(low, flatPicture(32, 16, { 120, 100, 80 })), 0) << "only the mean stays";
    const cv::Mat high = frequencyFilter(picture, { FrequencyBand::HighPass, 20, 0 });
    EXPECT_LE(maxDifference(high, picture), 1);
    const cv::Mat band = frequencyFilter(picture, { FrequencyBand::BandPass, 20, 60 });
    EXPECT_EQ(maxDifference(band, flatPicture(32, 16, { 120, 100, 80 })), 0) << "the band misses the stripes";
}

TEST(Fft, TheSpectrumOfAFlatPictureIsOnePointInTheMiddle)
{
    const cv::Mat view = spectrum(flatPicture(9, 6, { 90, 90, 90 }));
    ASSERT_EQ(view.size(), cv::Size(9, 6));
    EXPECT_EQ(view.at<uint8_t>(3, 4), 255);
    EXPECT_EQ(cv::countNonZero(view), 1);
    const cv::Mat striped = spectrum(stripes(32, 16));
    // Stripes of period 4 put energy 8 columns either side of the middle.
    EXPECT_GT(striped.at<uint8_t>(8, 16 + 8), 200);
    EXPECT_GT(striped.at<uint8_t>(8, 16 - 8), 200);
    EXPECT_EQ(striped.at<uint8_t>(4, 16), 0);
}

} // namespace
