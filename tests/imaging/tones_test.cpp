// Histograms, levels, curves, equalisation and the one-click enhancement.
#include "tones.h"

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

/// A one-row picture of grey levels.
cv::Mat greyRow(std::initializer_list<int> levels)
{
    cv::Mat row(1, int(levels.size()), CV_8UC3);
    int x = 0;
    for (int level : levels)
        row.at<cv::Vec3b>(0, x++) = cv::Vec3b(uint8_t(level), uint8_t(level), uint8_t(level));
    return row;
}

// Reads the first row only, as greyRow makes it. Channel 0 is blue, 1 green and 2 red.
std::vector<int> levelsOf(const cv::Mat &row, int channel = 0)
{
    std::vector<int> out;
    for (int x = 0; x < row.cols; ++x)
        out.push_back(row.at<cv::Vec3b>(0, x)[channel]);
    return out;
}

TEST(Tones, HistogramCountsEachChannelAndTheLuma)
{
    cv::Mat picture = flatPicture(3, 2, { 10, 20, 30 });
    // One of the six pixels turns white, which leaves five for each flat level and one at 255.
    picture.at<cv::Vec3b>(1, 2) = cv::Vec3b(255, 255, 255);
    const Histogram counts = histogram(picture);
    EXPECT_EQ(counts.blue[10], 5u);
    EXPECT_EQ(counts.green[20], 5u);
    EXPECT_EQ(counts.red[30], 5u);
    EXPECT_EQ(counts.luma[255], 1u);
    // 0.299 * 30 + 0.587 * 20 + 0.114 * 10 = 21.85
    EXPECT_EQ(counts.luma[22], 5u);
    // Comparing addresses shows that of() hands out the member itself and not a copy.
    EXPECT_EQ(&counts.of(Channels::Green), &counts.green);
}

TEST(Tones, LevelsMatchImageMagickAndMapTheOutputRange)
{
    // Skipping leaves the whole test, so the hand-worked levels further down don't run without
    // convert either.
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture();
    // 20 and 230 of 255 in percent.
    EXPECT_LE(maxDifference(levels(picture, { 20, 230, 1.5, 0, 255, Channels::All }),
                  magick(picture, "-level 7.843137%,90.196078%,1.5")),
        1);
    // The input range 10..110 maps onto 50..150: 60 is halfway and gives 100, while 0 and 200 fall
    // outside and stop at the ends.
    EXPECT_EQ(levelsOf(levels(greyRow({ 0, 10, 60, 110, 200 }), { 10, 110, 1.0, 50, 150, Channels::All })),
        (std::vector<int> { 50, 50, 100, 150, 150 }));
    // Only red changes when red is chosen (plane 2).
    const cv::Mat redOnly = levels(greyRow({ 100 }), { 0, 200, 1.0, 0, 255, Channels::Red });
    // 100 / 200 * 255 = 127.5, rounded up to 128 in red alone.
    EXPECT_EQ(redOnly.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 100, 128));
}

TEST(Tones, CurvesPassThroughTheirPointsWithoutOvershoot)
{
    const auto identity = curveTable({ { 0, 0 }, { 255, 255 } });
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[i], i);
    // The points come with the larger x first, so the table must not depend on their order. The
    // line falls from 255 to 0, which puts 255 - 100 = 155 at 100.
    const auto inverse = curveTable({ { 255, 0 }, { 0, 255 } });
    EXPECT_EQ(inverse[0], 255);
    EXPECT_EQ(inverse[100], 155);
    // A steep rise of 200 levels followed by only 10 more is where a plain cubic spline would
    // swing past its points. The loop below would catch the dip that follows such a swing.
    const std::vector<CurvePoint> points { { 0, 0 }, { 64, 200 }, { 128, 210 }, { 255, 255 } };
    const auto bent = curveTable(points);
    for (const CurvePoint &p : points)
        EXPECT_EQ(bent[p.x], p.y);
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(bent[i], bent[i - 1]) << "a rising run of points gives a rising curve, at " << i;
    // Flat outside the end points; a repeated x keeps the last.
    const auto clipped = curveTable({ { 50, 80 }, { 200, 120 }, { 200, 100 } });
    // Below x = 50 the first point's 80 holds. Above x = 200 the level is 100, from the later of
    // the two points there.
    EXPECT_EQ(clipped[0], 80);
    EXPECT_EQ(clipped[255], 100);
    EXPECT_EQ(levelsOf(curve(greyRow({ 0, 255 }), { { { 0, 255 }, { 255, 0 } }, Channels::Blue }), 0),
        (std::vector<int> { 255, 0 }));
}

// In the hand-worked row, 70 has a running count of 2, halfway between C(60) = 1 and C(90) = 3, so
// it lands at 60 + 30 / 2 = 75. The levels 10 and 200 lie outside 60..90 and stay.
TEST(Tones, EqualizationMatchesImageMagickAndKeepsLevelsOutsideTheRange)
{
    REQUIRE_MAGICK();
    const cv::Mat picture = fixturePicture(24, 18);
    EXPECT_LE(maxDifference(autoEqualize(picture), magick(picture, "-channel RGB -equalize")), 1);
    // Counts up to 60: 1, 2, 3 of 3 (levels 60..90 in range); C(60) = 1 and C(90) = 3.
    EXPECT_EQ(
        levelsOf(equalize(greyRow({ 10, 60, 70, 90, 200 }), { 60, 90 })), (std::vector<int> { 10, 60, 75, 90, 200 }));
}

TEST(Tones, AutoEnhanceStretchesTheLumaToTheFullRangeAndSaturates)
{
    // Holds each grey from 50 to 200 once, so the darkest and brightest levels sit at the two ends
    // of the row.
    cv::Mat ramp(1, 151, CV_8UC3);
    for (int x = 0; x < 151; ++x)
        ramp.at<cv::Vec3b>(0, x) = cv::Vec3b(uint8_t(50 + x), uint8_t(50 + x), uint8_t(50 + x));
    // With both settings at zero, 50 goes to 0 and 200 to 255. Level 125 at x = 75 is the middle
    // and lands on 127.5, so the tolerance of 1 admits either rounding.
    const cv::Mat stretched = autoEnhance(ramp, { 0.0, 0.0 });
    EXPECT_EQ(stretched.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(stretched.at<cv::Vec3b>(0, 150), cv::Vec3b(255, 255, 255));
    EXPECT_NEAR(stretched.at<cv::Vec3b>(0, 75)[0], 127.5, 1.0);
    const cv::Mat colour = autoEnhance(fixturePicture(), {});
    // This pixel has red 12 * 255 / 15 = 204 and green 3 * 255 / 11 = 69, a gap of 135 that the
    // enhancement must widen.
    const cv::Vec3b before = fixturePicture().at<cv::Vec3b>(3, 12);
    const cv::Vec3b after = colour.at<cv::Vec3b>(3, 12);
    EXPECT_GT(int(after[2]) - int(after[1]), int(before[2]) - int(before[1])) << "red stands further from green";
}

} // namespace
