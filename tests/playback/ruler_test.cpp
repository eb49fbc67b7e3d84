/*
 * Checks the timeline ruler pixel by pixel: its ticks, base line, labels and position marker, and
 * the mapping from a click to a second of the title. Most tests call draw() on the fixture's
 * TimelineRuler, which renders into an image, and then probe that image through the helpers for
 * ticks, labels and background. The expected columns come from a scale that starts at 35 and is 70
 * pixels shorter than the window width, not the strip width. The last test puts a RulerWidget in a
 * shown window and compares what it paints with a ruler drawn afresh in the same colours.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include "playback/ruler.h"
#include "playback/rulerwidget.h"
#include "playback/timetext.h"
#include "skin.h"
#include "skinpalette.h"

namespace
{

// The components all differ, so a swapped colour channel would show up in the pixel comparisons.
const QColor Face(212, 208, 200);
constexpr QRgb Grey = 0x808080;

// The marker's raster operation, with the alpha byte masked off. Applying it twice with the same
// colour gives the first pixel back, which is why a marker can be removed by drawing it again.
// With black it inverts the pixel: grey 0x808080 becomes 0x7f7f7f.
QRgb notXor(QRgb colour, QRgb pixel)
{
    return ~(colour ^ pixel) & 0xffffff;
}

// The main window of 1182 x 614 client pixels has an outer width of 1198 with its frame.
class RulerDrawing : public ::testing::Test
{
protected:
    static constexpr int WindowWidth = 1198;
    static constexpr QSize Strip { 1182, TimelineRuler::StripHeight };

    void SetUp() override { ruler.setWindowColour(Face); }

    // Returns the title length as DrawRuler leaves it, since DrawRuler may raise the caller's
    // variable: draw(0, 0) gives 1. The parameter is a copy, so callers can pass literals.
    int draw(int titleSeconds, int positionSeconds, int windowWidth = WindowWidth, QSize strip = Strip)
    {
        ruler.DrawRuler(windowWidth, strip, titleSeconds, positionSeconds);
        return titleSeconds;
    }

    // Drops the alpha byte, because Grey and the other expected colours are compared as bare
    // 24-bit values.
    QRgb at(int x, int y) const { return ruler.image().pixel(x, y) & 0xffffff; }

    bool isBackground(int x, int y) const { return at(x, y) == (Face.rgb() & 0xffffff); }

    ::testing::AssertionResult majorTickAt(int x) const
    {
        // The marker's tip covers the tick's two lowest pixels when it sits on the tick.
        const int lastRow = ruler.markerShown() && ruler.markerX() == x ? 41 : 43;
        // A major tick fills rows 36 to 43, and row 35 above it must be background. The shortened
        // range matters only in the marker's own column, since the marker is one pixel wide in
        // rows 42 and 43.
        for (int y = 36; y <= lastRow; ++y) {
            if (at(x, y) != Grey)
                return ::testing::AssertionFailure() << "no tick pixel at " << x << "," << y;
        }
        if (!isBackground(x, 35))
            return ::testing::AssertionFailure() << "tick at " << x << " starts above row 36";
        return ::testing::AssertionSuccess();
    }

    static QFont labelFont()
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        return font;
    }

    // Measured at run time, because the font that stands in for Arial can differ between machines.
    // Expected positions of right-aligned labels are built from this width.
    static int labelWidth(const QString &text) { return QFontMetrics(labelFont()).horizontalAdvance(text); }

    // The label drawn alone on the window colour must appear whole and unchanged at (x, 20).
    ::testing::AssertionResult labelAt(const QString &text, int x) const
    {
        const QFont font = labelFont();
        const QFontMetrics metrics(font);
        QImage alone(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
        alone.fill(Face);
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), text);
        // The painter has to finish before the pixels of the image are read.
        painter.end();
        // Checked before the pixel loop, so a label that would be cut off is reported as such and
        // no pixel outside the image is read.
        if (x < 0 || x + alone.width() > ruler.image().width())
            return ::testing::AssertionFailure()
                << "label " << text.toStdString() << " at " << x << " leaves the strip";
        for (int dy = 0; dy < alone.height(); ++dy) {
            for (int dx = 0; dx < alone.width(); ++dx) {
                if (at(x + dx, 20 + dy) != (alone.pixel(dx, dy) & 0xffffff))
                    return ::testing::AssertionFailure()
                        << "label " << text.toStdString() << " differs at " << x + dx << "," << 20 + dy;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Counts columns that are grey at rows 38 and 41 but background at 36 and 37. Rows 36 and 37
    // rule out major ticks, and row 41 lies below the base line on row 40. The marker starts at
    // row 42, so it doesn't disturb the count.
    int minorTickCount() const
    {
        int count = 0;
        for (int x = 0; x < ruler.image().width(); ++x) {
            if (at(x, 38) == Grey && at(x, 41) == Grey && isBackground(x, 37) && isBackground(x, 36))
                ++count;
        }
        return count;
    }

    // No label ink or label ground between columns from and to (excluded).
    ::testing::AssertionResult labelBandIsBackground(int from, int to) const
    {
        for (int x = from; x < to; ++x) {
            for (int y = 20; y < 36; ++y) {
                if (!isBackground(x, y))
                    return ::testing::AssertionFailure() << "label pixel at " << x << "," << y;
            }
        }
        return ::testing::AssertionSuccess();
    }

    TimelineRuler ruler;
};

TEST_F(RulerDrawing, TwoHourTitleMatchesTheWorkedExample)
{
    draw(7200, 3600);

    // The scale is 1198 - 70 = 1128 pixels, which gives about 25.3 label slots. 7200 / 25.3 is
    // about 284 seconds per label, and the next step in the table is 300. That makes 24 intervals
    // of 47 pixels, each with four minor ticks, so 96 in all.
    EXPECT_EQ(ruler.labelSlots(), static_cast<float>(1128 * 22 / 980.0));
    EXPECT_EQ(ruler.RulerLabelStep(7200), 300);
    for (int i = 0; i <= 24; ++i)
        EXPECT_TRUE(majorTickAt(35 + 47 * i));
    EXPECT_TRUE(isBackground(1164, 36));
    EXPECT_TRUE(isBackground(1164, 39));
    EXPECT_EQ(minorTickCount(), 96);

    EXPECT_TRUE(isBackground(34, 40));
    // The base line covers columns 35 to 1162. Column 1163 belongs to the last major tick, which
    // is there only when the title is a whole number of steps.
    for (int x = 35; x <= 1162; ++x)
        ASSERT_EQ(at(x, 40), Grey) << x;
    EXPECT_TRUE(isBackground(1164, 40));

    EXPECT_TRUE(labelAt(QStringLiteral("0:00:00"), 18));
    // 0:05:00 at 65 would touch 0:00:00, so it is left out; 0:10:00 follows.
    ASSERT_GT(labelWidth(QStringLiteral("0:00:00")) + TimelineRuler::LabelGap, 47);
    EXPECT_TRUE(labelBandIsBackground(18 + labelWidth(QStringLiteral("0:00:00")), 112));
    EXPECT_TRUE(labelAt(QStringLiteral("0:10:00"), 112));
    EXPECT_TRUE(labelAt(QStringLiteral("1:00:00"), 582));
    // Its tick's place (1146) would cut the last label off; it ends at the strip's edge instead.
    EXPECT_TRUE(labelAt(QStringLiteral("2:00:00"), Strip.width() - labelWidth(QStringLiteral("2:00:00"))));
    for (int y = 20; y < 36; ++y)
        EXPECT_TRUE(isBackground(17, y)) << y;

    // Halfway through the title is halfway along the scale: 35 + 1128 / 2 = 599.
    EXPECT_EQ(ruler.markerX(), 599);
    EXPECT_TRUE(ruler.markerShown());
}

TEST_F(RulerDrawing, TenMinuteTitleHasThirtySecondLabels)
{
    draw(600, 0);

    EXPECT_EQ(ruler.RulerLabelStep(600), 30);
    // Twenty intervals of 56.4 pixels, with the fraction cut off: the second tick falls at 147.8
    // and is drawn at 147. Labels start 17 pixels left of their tick, so 0:00:30 under the tick at
    // 91 starts at 74.
    for (const int x : { 35, 91, 147, 204, 599, 1163 })
        EXPECT_TRUE(majorTickAt(x));
    EXPECT_EQ(minorTickCount(), 80);
    EXPECT_TRUE(labelAt(QStringLiteral("0:00:30"), 74));
    EXPECT_TRUE(labelAt(QStringLiteral("0:10:00"), Strip.width() - labelWidth(QStringLiteral("0:10:00"))));
}

TEST_F(RulerDrawing, LastLabelCanEndBeforeTheBaseLine)
{
    draw(7000, 0);

    EXPECT_EQ(ruler.RulerLabelStep(7000), 300);
    // The last multiple of 300 in 7000 is 6900, which falls at 35 + 1128 * 6900 / 7000 = 1146.9,
    // drawn at 1146. Its label at 1129 has room to stay in its normal place.
    EXPECT_TRUE(majorTickAt(1146));
    EXPECT_TRUE(labelAt(QStringLiteral("1:55:00"), 1129));
    EXPECT_EQ(at(1162, 40), Grey);
    EXPECT_TRUE(isBackground(1163, 40));
    // Nothing after the last label and the last tick.
    for (int x = 1129 + labelWidth(QStringLiteral("1:55:00")); x < Strip.width(); ++x) {
        for (int y = 10; y < 36; ++y)
            ASSERT_TRUE(isBackground(x, y)) << x << "," << y;
    }
    for (int x = 1164; x < Strip.width(); ++x) {
        for (int y = 36; y < 70; ++y)
            ASSERT_TRUE(isBackground(x, y)) << x << "," << y;
    }
}

TEST_F(RulerDrawing, TitleOfZeroSecondsIsRaisedToOneAndShowsAOneSecondScale)
{
    // The raised length has to reach the caller, because later calls such as RulerLabelStep are
    // given the same title.
    EXPECT_EQ(draw(0, 0), 1);

    EXPECT_EQ(ruler.RulerLabelStep(1), 1);
    EXPECT_TRUE(majorTickAt(35));
    EXPECT_TRUE(majorTickAt(1163));
    EXPECT_EQ(minorTickCount(), 4);
    EXPECT_TRUE(labelAt(QStringLiteral("0:00:00"), 18));
    EXPECT_TRUE(labelAt(QStringLiteral("0:00:01"), Strip.width() - labelWidth(QStringLiteral("0:00:01"))));
    EXPECT_EQ(ruler.markerX(), 35);
}

TEST_F(RulerDrawing, LabelStepFollowsTheTableAtEachBoundary)
{
    // 490 pixels of scale give exactly 11 label slots, so x = title / 11 meets each bound exactly.
    draw(1, 0, 560, QSize(560, TimelineRuler::StripHeight));
    ASSERT_EQ(ruler.labelSlots(), 11.0f);
    // Pairs of title length and expected step. Each upper bound is inclusive: 55 / 11 is exactly 5
    // and keeps step 5, while 56 goes just past it and takes 10. Beyond the last bound the step
    // stays at 18000.
    const std::pair<int, int> cases[] = {
        { 1, 1 },
        { 11, 1 },
        { 12, 5 },
        { 55, 5 },
        { 56, 10 },
        { 110, 10 },
        { 111, 15 },
        { 165, 15 },
        { 166, 30 },
        { 330, 30 },
        { 331, 60 },
        { 660, 60 },
        { 661, 300 },
        { 3300, 300 },
        { 3301, 600 },
        { 6600, 600 },
        { 6601, 900 },
        { 9900, 900 },
        { 9901, 1800 },
        { 19800, 1800 },
        { 19801, 3600 },
        { 39600, 3600 },
        { 39601, 18000 },
        { 1000000, 18000 },
    };
    for (const auto &[title, step] : cases)
        EXPECT_EQ(ruler.RulerLabelStep(title), step) << title;
}

TEST_F(RulerDrawing, NoLabelSlotsMeansOneSecondSteps)
{
    // A 70-pixel window is all margin, so the scale has no length and there are no slots to divide
    // the title by. The step must then be 1 however long the title is.
    draw(5, 0, 70, QSize(70, TimelineRuler::StripHeight));
    EXPECT_EQ(ruler.labelSlots(), 0.0f);
    EXPECT_EQ(ruler.RulerLabelStep(100000), 1);
}

TEST_F(RulerDrawing, WindowNarrowerThanBothMarginsDrawsAndIgnoresClicks)
{
    // The scale lengths here are 0, -10 and -69 pixels. Drawing has to cope with them even for the
    // longest title, and a click has no scale to map to, so it yields no position.
    for (const int width : { 70, 60, 1 }) {
        draw(INT_MAX, 500000, width, QSize(width, TimelineRuler::StripHeight));
        EXPECT_EQ(ruler.RulerLabelStep(INT_MAX), 1) << width;
        EXPECT_EQ(ruler.positionAtClick(35, 40, width, INT_MAX), std::nullopt) << width;
    }
}

TEST_F(RulerDrawing, LongestTitlePacksItsTicksIntoASolidBand)
{
    draw(INT_MAX, 0);
    EXPECT_EQ(ruler.RulerLabelStep(INT_MAX), 18000);
    // 119305 major ticks less than a hundredth of a pixel apart fill every column of the scale.
    for (int x = 35; x <= 1162; ++x)
        ASSERT_TRUE(majorTickAt(x)) << x;
    EXPECT_TRUE(isBackground(34, 39));
    // The last tick stands for 119304 * 18000 = 2147472000 seconds, a little short of INT_MAX. It
    // falls just under 1163 and is cut to 1162, so column 1163 stays empty.
    EXPECT_TRUE(isBackground(1163, 39));
    const QString last = rulerLabelText(119304 * 18000);
    EXPECT_TRUE(labelAt(last, Strip.width() - labelWidth(last)));
}

TEST_F(RulerDrawing, MarkerIsAnUpwardTriangleInNotXor)
{
    draw(7200, 3600);
    const QImage withMarker = ruler.image().copy();
    // A title length of 0 takes the marker off, which leaves the bare strip to compare with.
    ruler.MoveMarker(WindowWidth, 0, 0);
    const QImage bare = ruler.image().copy();

    int changed = 0;
    int perRow[72] = {};
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (withMarker.pixel(x, y) == bare.pixel(x, y))
                continue;
            ++changed;
            ++perRow[y];
            EXPECT_TRUE(x >= 595 && x <= 603 && y >= 42 && y <= 50) << x << "," << y;
        }
    }
    EXPECT_EQ(changed, 41);
    // The widths add up to the 41 changed pixels counted above. Each width but the last covers two
    // rows, from the tip at row 42 down to the nine-pixel base at row 50, centred on column 599.
    const int rowWidths[] = { 1, 1, 3, 3, 5, 5, 7, 7, 9 };
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(perRow[42 + row], rowWidths[row]) << 42 + row;

    const auto pixel = [&](const QImage &image, int x, int y) { return image.pixel(x, y) & 0xffffff; };
    const QRgb face = Face.rgb() & 0xffffff;
    // Tip on the major tick at 599: the black pen over grey.
    EXPECT_EQ(pixel(bare, 599, 42), Grey);
    EXPECT_EQ(pixel(withMarker, 599, 42), notXor(0, Grey));
    // Outline on the background, and the window-coloured fill inside.
    EXPECT_EQ(pixel(withMarker, 595, 50), notXor(0, face));
    EXPECT_EQ(pixel(withMarker, 598, 44), notXor(0, face));
    // The fill colour combined with an equal background gives white, so the inside of the marker
    // stands out from the strip.
    EXPECT_EQ(pixel(withMarker, 599, 44), notXor(face, face));
    EXPECT_EQ(pixel(withMarker, 600, 48), notXor(face, face));
}

TEST_F(RulerDrawing, MovingTheMarkerAwayAndBackRestoresTheStripByteForByte)
{
    draw(7200, 3600);
    const QImage original = ruler.image().copy();

    // Moving to the place the marker already has must change nothing. An unpaired drawing would
    // invert the marker's pixels and leave it erased.
    ruler.MoveMarker(WindowWidth, 7200, 3600);
    EXPECT_EQ(std::memcmp(ruler.image().constBits(), original.constBits(), original.sizeInBytes()), 0);

    ruler.MoveMarker(WindowWidth, 7200, 1800);
    EXPECT_EQ(ruler.markerX(), 317);
    EXPECT_NE(ruler.image(), original);
    ruler.MoveMarker(WindowWidth, 7200, 7200);
    ruler.MoveMarker(WindowWidth, 7200, 3600);
    EXPECT_EQ(std::memcmp(ruler.image().constBits(), original.constBits(), original.sizeInBytes()), 0);
}

TEST_F(RulerDrawing, MovingTheMarkerWithNoTitleLengthRemovesItOnce)
{
    draw(7200, 0);
    const QImage markerAtStart = ruler.image().copy();
    draw(7200, 3600);
    const QImage markerInMiddle = ruler.image().copy();

    ruler.MoveMarker(WindowWidth, 0, 3600);
    EXPECT_FALSE(ruler.markerShown());
    // The reference image has its marker at column 35, far from this rectangle, so here it shows
    // the strip without a marker.
    for (int y = 40; y <= 52; ++y) {
        for (int x = 590; x <= 610; ++x)
            ASSERT_EQ(ruler.image().pixel(x, y), markerAtStart.pixel(x, y)) << x << "," << y;
    }

    // A second removal has nothing to remove and must not xor a marker back in.
    const QImage removed = ruler.image().copy();
    ruler.MoveMarker(WindowWidth, 0, 3600);
    EXPECT_EQ(ruler.image(), removed);

    ruler.MoveMarker(WindowWidth, 7200, 3600);
    EXPECT_EQ(ruler.image(), markerInMiddle);
}

// A click in strip coordinates and the second it should seek to; nullopt means the click falls
// outside the active band.
struct Click
{
    int x;
    int y;
    std::optional<int> position;
};

TEST_F(RulerDrawing, ClickBandAndSeekTargets)
{
    draw(7200, 0);
    // The band runs from five pixels left of the scale to five pixels right of it, columns 30 to
    // 1168, and over rows 32 to 56. Clicks in the side margins are clamped to the ends of the
    // title. Inside the scale, column 600 gives 565 * 7200 / 1128 = 3606.4, cut to 3606.
    const Click cases[] = {
        { 29, 40, std::nullopt },
        { 30, 40, 0 },
        { 35, 40, 0 },
        { 599, 40, 3600 },
        { 600, 40, 3606 },
        { 1163, 40, 7200 },
        { 1168, 40, 7200 },
        { 1169, 40, std::nullopt },
        { 600, 31, std::nullopt },
        { 600, 32, 3606 },
        { 600, 56, 3606 },
        { 600, 57, std::nullopt },
        { -5, -5, std::nullopt },
    };
    for (const Click &click : cases)
        EXPECT_EQ(ruler.positionAtClick(click.x, click.y, WindowWidth, 7200), click.position)
            << click.x << "," << click.y;
    // Positions are cut, not rounded: column 600 is just past the middle of a one-second title and
    // still gives 0.
    EXPECT_EQ(ruler.positionAtClick(600, 40, WindowWidth, 1), 0);
    EXPECT_EQ(ruler.positionAtClick(1168, 40, WindowWidth, 1), 1);
}

TEST_F(RulerDrawing, StripNarrowerThanTheWindowIsClippedNotWrapped)
{
    // A 600-pixel strip under a 1198-pixel window shows the left half of the same scale.
    draw(7200, 7200, WindowWidth, QSize(600, TimelineRuler::StripHeight));
    EXPECT_EQ(ruler.image().size(), QSize(600, TimelineRuler::StripHeight));
    // This tick is at column 599, the last one on the strip.
    EXPECT_TRUE(majorTickAt(35 + 47 * 12));
    // The marker's position comes from the window's scale, so it can lie beyond the strip's right
    // edge. Moving it back from there must work as usual.
    EXPECT_EQ(ruler.markerX(), 1163);
    ruler.MoveMarker(WindowWidth, 7200, 0);
    EXPECT_EQ(ruler.markerX(), 35);
    const auto labels = TimelineRuler::labels(WindowWidth, 600, 7200, labelFont());
    ASSERT_FALSE(labels.empty());
    EXPECT_LE(labels.back().rect.right(), 599);
}

TEST_F(RulerDrawing, ShortTitleKeepsItsOneSecondStepAndTicksButDropsTouchingLabels)
{
    // The title that showed "0:00:000:00:01...": a label every 47 pixels, each as wide.
    draw(24, 0);
    // 24 seconds over about 25.3 slots is less than one second per label, so the smallest step
    // applies. Crowding removes labels only; all 25 major ticks stay.
    EXPECT_EQ(ruler.RulerLabelStep(24), 1);
    for (int i = 0; i <= 24; ++i)
        EXPECT_TRUE(majorTickAt(35 + 47 * i)) << i;
    EXPECT_EQ(minorTickCount(), 96);

    EXPECT_TRUE(labelAt(QStringLiteral("0:00:00"), 18));
    EXPECT_TRUE(labelBandIsBackground(18 + labelWidth(QStringLiteral("0:00:00")), 112));
    EXPECT_TRUE(labelAt(QStringLiteral("0:00:02"), 112));
    EXPECT_TRUE(labelAt(QStringLiteral("0:00:24"), Strip.width() - labelWidth(QStringLiteral("0:00:24"))));
}

// Window widths include the frame; the strip is the client area, 16 pixels narrower.
TEST_F(RulerDrawing, LabelsNeverTouchAndTheFirstAndLastAreAlwaysShown)
{
    const QFont font = labelFont();
    for (const int windowWidth : { 500, 900, 1198, 1600 }) {
        for (const int title : { 1, 7, 24, 61, 600, 7200 }) {
            SCOPED_TRACE(::testing::Message() << "window " << windowWidth << ", title " << title);
            const QSize strip(windowWidth - 16, TimelineRuler::StripHeight);
            draw(title, 0, windowWidth, strip);
            const int step = ruler.RulerLabelStep(title);
            // Integer division gives the last multiple of the step within the title. A title of 61
            // with a step of 5 ends its labels at 60.
            const int lastSeconds = title / step * step;
            const std::vector<RulerLabel> labels = TimelineRuler::labels(windowWidth, strip.width(), title, font);
            ASSERT_GE(labels.size(), 2u);
            EXPECT_EQ(labels.front().seconds, 0);
            EXPECT_EQ(labels.back().seconds, lastSeconds);

            // The major ticks as drawn: only they reach up to row 36.
            std::vector<int> ticks;
            for (int x = 0; x < strip.width(); ++x) {
                if (at(x, 36) == Grey)
                    ticks.push_back(x);
            }
            // Must hold before the loops below, which use seconds / step as an index into ticks.
            ASSERT_EQ(ticks.size(), std::size_t(title / step + 1));

            int groundFrom = 0;
            for (std::size_t n = 0; n < labels.size(); ++n) {
                const RulerLabel &label = labels[n];
                EXPECT_EQ(label.text, rulerLabelText(label.seconds));
                EXPECT_EQ(label.seconds % step, 0);
                // The normal place of a label, 17 pixels left of its tick. All labels but the last
                // must be exactly there; the last may move left so that it ends at the strip's
                // edge.
                const int tickLeft = ticks[label.seconds / step] - 17;
                if (n + 1 < labels.size()) {
                    EXPECT_EQ(label.rect.left(), tickLeft) << label.text.toStdString();
                    EXPECT_GE(labels[n + 1].rect.left() - (label.rect.right() + 1), TimelineRuler::LabelGap)
                        << label.text.toStdString() << " and " << labels[n + 1].text.toStdString();
                } else {
                    EXPECT_EQ(label.rect.left(), std::min(tickLeft, strip.width() - label.rect.width()));
                }
                // The strip shows exactly these labels, and nothing else where labels go.
                EXPECT_TRUE(labelAt(label.text, label.rect.left()));
                EXPECT_TRUE(labelBandIsBackground(groundFrom, label.rect.left()));
                // QRect::right() is the last column inside the rectangle, so the next free column
                // is one further. The check of the band thus covers the space before the first
                // label, between neighbours and, after the loop, behind the last one.
                groundFrom = label.rect.right() + 1;
            }
            EXPECT_TRUE(labelBandIsBackground(groundFrom, strip.width()));

            // A label is left out only when it would come too close to one that is shown.
            for (int seconds = 0; seconds <= lastSeconds; seconds += step) {
                const QString text = rulerLabelText(seconds);
                const int left = ticks[seconds / step] - 17;
                const int right = left + labelWidth(text);
                const bool shown = std::any_of(
                    labels.begin(), labels.end(), [&](const RulerLabel &label) { return label.seconds == seconds; });
                // True when the label, at its normal place, would overlap a shown one or come
                // closer than LabelGap on either side.
                const bool crowded = std::any_of(labels.begin(), labels.end(), [&](const RulerLabel &label) {
                    return left < label.rect.right() + 1 + TimelineRuler::LabelGap
                        && label.rect.left() < right + TimelineRuler::LabelGap;
                });
                EXPECT_TRUE(shown || crowded) << text.toStdString() << " left out with room to spare";
            }
        }
    }
}

TEST_F(RulerDrawing, StripTooNarrowForBothEndsShowsTheTitlesLength)
{
    // Ticks at 35 and 85: the label of the end, kept on the strip, reaches back over 0:00:00.
    const auto labels = TimelineRuler::labels(120, 104, 1, labelFont());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front().text, QStringLiteral("0:00:01"));
    EXPECT_EQ(labels.front().rect.right(), 103);
}

// The strip in a shown window takes on a new look at once, the marker where it was moved to,
// without a new title or disc drawing it again.
TEST(RulerStripLook, FollowsASwitchOfTheSkinOnAndOff)
{
    constexpr int WindowWidth = 1198;
    QWidget window;
    window.resize(1182, 120);
    auto *strip = new RulerWidget(&window);
    strip->setGeometry(0, 0, 1182, TimelineRuler::StripHeight);
    window.show();
    int title = 24;
    strip->DrawRuler(WindowWidth, title, 0);
    strip->MoveMarker(WindowWidth, title, 12);

    // Converted to RGB32 because QImage's comparison also takes the format into account, not only
    // the pixels.
    const auto shown = [&] { return strip->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Builds the reference with a separate ruler that takes the strip's font and size, and goes
    // through the same draw at 0 and move to 12.
    const auto drawnAfresh = [&](const QColor &face) {
        TimelineRuler ruler;
        ruler.setWindowColour(face);
        ruler.setFont(strip->font());
        int seconds = 24;
        ruler.DrawRuler(WindowWidth, strip->size(), seconds, 0);
        ruler.MoveMarker(WindowWidth, seconds, 12);
        return ruler.image();
    };
    const QColor desktopFace = QApplication::palette().color(QPalette::Button);
    const QColor skinFace = SkinPalette::palette().color(QPalette::Button);
    // With equal colours the checks below could pass without the strip having changed at all.
    ASSERT_NE(desktopFace, skinFace);
    const QImage desktop = shown();
    ASSERT_EQ(desktop, drawnAfresh(desktopFace));

    SkinData skin;
    for (const bool on : { true, false }) {
        // The spy is connected before the switch. wait() counts only signals that arrive while it
        // runs the event loop, so skinChanged has to come after setActive has returned.
        QSignalSpy changed(&skin, &SkinData::skinChanged);
        skin.setActive(on);
        ASSERT_TRUE(changed.wait(3000)) << on;
        const QColor face = on ? skinFace : desktopFace;
        const QImage image = shown();
        // Row 5 lies above the labels and ticks, so this pixel shows the plain window colour.
        EXPECT_EQ(image.pixelColor(5, 5), face) << on;
        EXPECT_EQ(image, drawnAfresh(face)) << on;
    }
    // Switching on and off again must leave no trace of the skin.
    EXPECT_EQ(shown(), desktop);
}

} // namespace
