/*
 * Exercises the timeline strip and the position dialog as live Qt widgets, fed with synthetic
 * mouse and keyboard events, so a QApplication must exist before they run. The strip is drawn,
 * grabbed back as an image and compared pixel by pixel with the drawing it holds. The dialog is
 * reached through the object names of its children, and its raw values are passed on to the time
 * code functions. Each test gets a fresh widget from its fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "playback/formsetposition.h"
#include "playback/rulerwidget.h"
#include "playback/timetext.h"

namespace
{

const QColor Face(212, 208, 200);

class RulerStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The strip takes its background from the palette's Button role, so a fixed colour there
        // makes the pixel checks independent of the desktop theme.
        QPalette palette = strip.palette();
        palette.setColor(QPalette::Button, Face);
        strip.setPalette(palette);
        strip.setObjectName(QStringLiteral("PaintBox1"));
        strip.resize(1182, TimelineRuler::StripHeight);
    }

    // Renders the widget as a paint event would, without a window on screen. The conversion
    // matters because QImage equality also compares the formats.
    QImage shown() { return strip.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    RulerWidget strip;
};

TEST_F(RulerStrip, RepaintsTheLastDrawingInTheButtonFaceColour)
{
    int title = 7200;
    // The width passed is 1198 while the drawing comes out 1182 wide, the width of the strip, as
    // the comparison below shows.
    strip.DrawRuler(1198, title, 3600);
    const QImage image = shown();
    EXPECT_EQ(image, strip.ruler().image());
    EXPECT_EQ(image.pixel(5, 5), Face.rgb());
    // 3600 is half of 7200, so the marker stands at half of 1198; the click test below maps 599
    // back to 3600.
    EXPECT_EQ(strip.ruler().markerX(), 599);
    EXPECT_EQ(strip.RulerLabelStep(title), 300);

    strip.MoveMarker(1198, title, 0);
    EXPECT_EQ(shown(), strip.ruler().image());
    EXPECT_EQ(strip.positionAtClick(599, 40, 1198, title), 3600);
}

TEST_F(RulerStrip, AreaBeyondAnOlderNarrowerDrawingShowsPlainBackground)
{
    int title = 600;
    strip.DrawRuler(1198, title, 0);
    // Widening the strip does not redraw the ruler: the old 1182 columns stay as they were and the
    // new ones must show the bare face colour.
    strip.resize(1300, TimelineRuler::StripHeight);
    const QImage image = shown();
    EXPECT_EQ(image.copy(0, 0, 1182, TimelineRuler::StripHeight), strip.ruler().image());
    // Samples a coarse grid of the 118 new columns; the fatal assertion stops at the first wrong
    // pixel instead of reporting hundreds.
    for (int x = 1182; x < 1300; x += 13) {
        for (int y = 0; y < TimelineRuler::StripHeight; y += 7)
            ASSERT_EQ(image.pixel(x, y), Face.rgb()) << x << "," << y;
    }
}

TEST_F(RulerStrip, ReportsOnlyTheReleaseOfAMouseButton)
{
    // The spy has to be attached before the events are sent, since it records only later
    // emissions.
    QSignalSpy released(&strip, &RulerWidget::mouseReleased);
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(&strip, QPoint(120, 41));
    EXPECT_EQ(released.count(), 0);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(120, 41));
    QTest::mouseClick(&strip, Qt::RightButton, {}, QPoint(7, 60));
    // One release from the left-button drag and one from the right click, so the button makes no
    // difference; the arguments are the x and y of the release point.
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released.at(0).at(0).toInt(), 120);
    EXPECT_EQ(released.at(0).at(1).toInt(), 41);
    EXPECT_EQ(released.at(1).at(0).toInt(), 7);
    EXPECT_EQ(released.at(1).at(1).toInt(), 60);
}

class SetPositionDialog : public ::testing::Test
{
protected:
    // A function that returns a value cannot use the fatal ASSERT macros, so a missing child is
    // recorded as a failure and nullptr is returned. A test that dereferences the result has to
    // check it first.
    template<typename T> T *child(const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TFormSetPosition dialog;
};

TEST_F(SetPositionDialog, HasTheNamedControlsAtTheirPlaces)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FormSetPosition"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Position"));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(dialog.minimumSize(), QSize(353, 146));
    EXPECT_EQ(dialog.maximumSize(), QSize(353, 146));
    EXPECT_EQ(dialog.font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.font().pixelSize(), 14);

    const struct
    {
        const char *label;
        const char *text;
        const char *box;
        QRect geometry;
    } fields[] = {
        { "Label1", "Hours", "EditHours", { 12, 40, 70, 24 } },
        { "Label2", "Minutes", "EditMinutes", { 96, 40, 70, 24 } },
        { "Label3", "Seconds", "EditSeconds", { 184, 40, 71, 24 } },
        { "Label4", "Frames", "EditFrames", { 272, 40, 71, 24 } },
    };
    for (const auto &field : fields) {
        QLabel *label = child<QLabel>(field.label);
        QSpinBox *box = child<QSpinBox>(field.box);
        ASSERT_TRUE(label && box);
        EXPECT_EQ(label->text(), QString::fromLatin1(field.text));
        EXPECT_EQ(label->pos(), QPoint(field.geometry.x(), 20));
        EXPECT_EQ(box->geometry(), field.geometry) << field.box;
        // The boxes span the whole int range, so an out-of-range entry is not clamped while typing
        // but reaches normalizedTimeCode, which carries or refuses it.
        EXPECT_EQ(box->minimum(), INT_MIN);
        EXPECT_EQ(box->maximum(), INT_MAX);
        EXPECT_EQ(box->value(), 0);
        EXPECT_EQ(box->contextMenuPolicy(), Qt::NoContextMenu);
    }
    QPushButton *ok = child<QPushButton>("Button1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    EXPECT_EQ(ok->geometry(), QRect(132, 106, 92, 30));
    EXPECT_TRUE(ok->isDefault());
}

TEST_F(SetPositionDialog, ShowsTheSplitPositionAndReturnsWhatIsTyped)
{
    QSpinBox *frames = child<QSpinBox>("EditFrames");
    QSpinBox *minutes = child<QSpinBox>("EditMinutes");
    ASSERT_TRUE(frames && minutes);
    // A leftover frame count, to show that setTime resets the frames to 0 although it takes only
    // hours, minutes and seconds.
    frames->setValue(7);
    const TimeCode split = splitTimeCode(3725);
    dialog.setTime(split.hours, split.minutes, split.seconds);
    EXPECT_EQ(dialog.values(), (TimeCode { 1, 2, 5, 0 }));

    // Typed but not yet committed with Enter or a focus change.
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("90"));
    EXPECT_EQ(dialog.values(), (TimeCode { 1, 90, 5, 0 }));
    // values() returns the fields as typed; the carry happens only here, turning 90 minutes into
    // one more hour and 30 minutes.
    EXPECT_EQ(normalizedTimeCode(dialog.values()), (TimeCode { 2, 30, 5, 0 }));
}

TEST_F(SetPositionDialog, OkAcceptsAndTheCloseBoxCancels)
{
    dialog.show();
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A second dialog, so that the Accepted result of the first cannot be what is read.
    TFormSetPosition other;
    other.show();
    other.close();
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(SetPositionDialog, BoxesIgnoreClipboardKeys)
{
    QSpinBox *hours = child<QSpinBox>("EditHours");
    ASSERT_TRUE(hours);
    dialog.show();
    hours->setFocus();
    // 42 is a number the box would accept, so a value still at 0 shows that the key was ignored
    // and not that the text was rejected. The selection makes a working paste replace the 0.
    QApplication::clipboard()->setText(QStringLiteral("42"));
    hours->selectAll();
    QTest::keySequence(hours, QKeySequence::Paste);
    EXPECT_EQ(hours->value(), 0);
    EXPECT_EQ(hours->text(), QStringLiteral("0"));

    hours->selectAll();
    QTest::keySequence(hours, QKeySequence::Cut);
    EXPECT_EQ(hours->text(), QStringLiteral("0"));
}

} // namespace
