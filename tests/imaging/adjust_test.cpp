// Contrast, the hue models, channel shifts and gamma, against hand-worked levels and ImageMagick.
#include "adjust.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "pictures.h"
#include "toolrun.h"

using namespace stillmark::imaging;
using stillmark::test::fixturePicture;
using stillmark::test::flatPicture;
using stillmark::test::magick;
using stillmark::test::maxDifference;

namespace
{

// Gives all three channels the same level and reads back only blue, so one number stands for the
// pixel. The level must lie in 0..255, as the cast to uint8_t would wrap anything else.
uint8_t contrastOf(int level, ContrastParams params)
{
    return contrast(flatPicture(1, 1, { uint8_t(level), uint8_t(level), uint8_t(level) }), params)
        .at<cv::Vec3b>(0, 0)[0];
}

TEST(Adjust, ContrastSpreadsAroundMidGreyAndBrightnessShifts)
{
    struct Case
    {
        int level;
        ContrastParams params;
        int expected;
    };
    // The rows also pin the clipping: (160 - 127.5) * 4 + 127.5 = 257.5 stops at 255. Brightness
    // 50 lifts 0 to 127.5, so 100 is worth 255 levels and -100 takes 200 down to 0.
    for (const Case &c : std::initializer_list<Case> {
             { 100, { 0, 0 }, 100 },
             { 0, { -100, 0 }, 128 }, // flat: 127.5 rounds up
             { 255, { -100, 0 }, 128 },
             { 100, { 100, 0 }, 18 }, // (100 - 127.5) * 4 + 127.5 = 17.5
             { 160, { 100, 0 }, 255 },
             { 100, { -50, 0 }, 114 }, // (100 - 127.5) / 2 + 127.5 = 113.75
             { 0, { 0, 50 }, 128 }, // 127.5
             { 200, { 0, -100 }, 0 },
         })
        EXPECT_EQ(contrastOf(c.level, c.params), c.expected)
            << c.level << " " << c.params.contrast << " " << c.params.brightness;
}

TEST(Adjust, HsvAndHslMatchImageMagicksModulate)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture();
    // modulate takes brightness, saturation and hue in percent; hue 200 is half a turn.
    struct Case
    {
        HueParams params;
        const char *modulate;
    };
    // Hue in modulate is 100 + degrees / 1.8: 90 gives 150 and -60 gives 66.6667. Our third value
    // comes first in modulate, so -20 there is the 80.
    for (const Case &c : std::initializer_list<Case> {
             { { 90, 0, 0 }, "100,100,150" },
             { { -60, -50, 0 }, "100,50,66.6667" },
             { { 0, 40, -20 }, "80,140,100" },
         }) {
        // Plain -modulate works in HSL, so the HSV run has to name HSB as its colour space.
        EXPECT_LE(maxDifference(adjustHsv(picture, c.params),
                      magick(picture, std::string("-define modulate:colorspace=HSB -modulate ") + c.modulate)),
            2)
            << "HSV " << c.modulate;
        EXPECT_LE(
            maxDifference(adjustHsl(picture, c.params), magick(picture, std::string("-modulate ") + c.modulate)), 2)
            << "HSL " << c.modulate;
    }
    EXPECT_LE(maxDifference(adjustHsv(picture, {}), picture), 1);
}

TEST(Adjust, RgbShiftsEachChannelAndClips)
{
    // The picture is given blue first, but the shifts are given red first: red 10 + 100 = 110,
    // green 20 - 50 clips to 0, blue 30 + 250 clips to 255.
    const cv::Mat shifted = shiftRgb(flatPicture(2, 2, { 30, 20, 10 }), { 100, -50, 250 });
    EXPECT_EQ(shifted.at<cv::Vec3b>(1, 1), cv::Vec3b(255, 0, 110));
}

TEST(Adjust, GammaPerChannelAndTogetherMatchesTheFormulaAndImageMagick)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture();
    EXPECT_LE(maxDifference(gamma(picture, { 2.2, 2.2, 2.2 }), magick(picture, "-gamma 2.2")), 1);
    // 255 * (64 / 255) ^ (1 / 2) = 127.75; 255 * (64 / 255) ^ 2 = 16.06.
    const cv::Mat split = gamma(flatPicture(1, 1, { 64, 64, 64 }), { 2.0, 1.0, 0.5 });
    // The gammas are given red first and the pixel reads blue first, so red's 2.0 shows last as
    // 128 and blue's 0.5 shows first as 16.
    EXPECT_EQ(split.at<cv::Vec3b>(0, 0), cv::Vec3b(16, 64, 128));
    // An empty picture must throw, not come back empty.
    EXPECT_THROW(gamma(cv::Mat(), {}), stillmark::InvalidArgument);
}

} // namespace
