// The Find Frame dialog driven like a user against a stand-in player that hands out
// numbered pictures.
#include "formfindframe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTest>
#include <QTimer>

#include "framesearchplayer.h"
#include "threadtimer.h"
#include "ui_formfindframe.h"

namespace
{
// Puts the low byte of the number in red and the next in green, so a picture tells which frame it
// is: 300 gives red 44 and green 1. framesIn reads it back, which works up to 65535.
QImage numbered(int n)
{
    QImage image(72, 57, QImage::Format_RGB32);
    image.fill(qRgb(n % 256, (n / 256) % 256, 90));
    return image;
}

/// A paused player on a title of `length` frames that steps exactly, each step landing
/// `latencyMs` later on the event loop, as the engine's do.
class FakePlayer : public FrameSearchPlayer
{
public:
    bool stepFrame(int delta) override
    {
        // Refused requests are counted too, so a test that compares this number sees steps asked
        // for, not steps landed.
        ++steps;
        // A request made while another is under way builds on that one's target: at position 100
        // with 101 pending, a delta of 1 aims at 102.
        const int64_t target = (pending ? pendingTarget : position) + delta;
        // A refusal changes neither the position nor a pending step, and schedules no landing, so
        // the handler is not called for it.
        if (target < 0 || target >= length)
            return false;
        pending = true;
        pendingTarget = target;
        // The context object is the receiver, so destroying it cancels the landing. The serial
        // lets the newest request alone land; timers of older ones find a different number and do
        // nothing.
        QTimer::singleShot(latencyMs, context.get(), [this, serial = ++stepSerial] {
            if (serial != stepSerial || !pending)
                return;
            position = pendingTarget;
            // Cleared before the handler runs, so that a handler which captures the frame or asks
            // for the next step finds the player at rest on the new position.
            pending = false;
            if (handler)
                handler();
        });
        return true;
    }
    bool stepInProgress() const override { return pending; }
    SearchFrame captureFrame() override
    {
        ++captured;
        SearchFrame frame;
        frame.picture = numbered(int(position));
        frame.title = 2;
        frame.frameIndex = position;
        frame.framesPerSecond = 25;
        frame.sharpness = sharpness.value(int(position), 1.0);
        return frame;
    }
    void setFrameShownHandler(std::function<void()> h) override { handler = std::move(h); }

    // Valid positions run from 0 to length - 1, here 0 to 499.
    int64_t length = 500;
    int64_t position = 100;
    int latencyMs = 2;
    QMap<int, double> sharpness;
    int captured = 0;
    int steps = 0;
    bool pending = false;
    int64_t pendingTarget = 0;
    int stepSerial = 0;
    std::function<void()> handler;
    /// Landings still on their way die with the player, not after it.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
};

/// The frame numbers of the grid's pictures.
std::vector<int> framesIn(const ThumbnailGrid &grid)
{
    // Reads one pixel of the picture the grid holds, so it depends on numbered filling the whole
    // image with a single colour.
    std::vector<int> frames;
    for (int i = 0; i < grid.count(); ++i)
        frames.push_back(qRed(grid.image(i).pixel(0, 0)) + 256 * qGreen(grid.image(i).pixel(0, 0)));
    return frames;
}

// The starting frame is left out because a search steps before it grabs: run(100, 5, -1) gives 99
// down to 95.
std::vector<int> run(int from, int count, int step)
{
    std::vector<int> frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(from + i * step);
    return frames;
}

// Runs the event loop between checks, without which neither timer ticks nor the fake player's
// landings would arrive. A condition that is true at the start returns at once, and one that stays
// false turns the call into a fixed wait, which several tests use to show that nothing more
// happens.
bool waitUntil(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class FindFrameDialogTest : public ::testing::Test
{
protected:
    // Can be called repeatedly in one test. The new dialog is built before the old one is
    // destroyed, and both work on the same settings, direction and player members of the fixture.
    void make()
    {
        m_dialog = std::make_unique<TFormFindFrame>(m_settings, m_forward, m_player);
        m_dialog->show();
    }
    Ui::FormFindFrame &ui() { return *m_dialog->ui(); }
    ThumbnailGrid &grid() { return *ui().ImageEnMView1; }
    // The Stop button is enabled just while a search runs, so its state serves as the sign of a
    // running search.
    bool searching() { return ui().JvSpeedButtonStop->isEnabled(); }
    /// One whole search of `frames` frames, fast.
    void search(int frames)
    {
        // A rate of 200 frames a second makes the timer tick every 5 ms. The values must be set
        // before Start is clicked.
        ui().SpinEditFrames->setValue(frames);
        ui().EditFramesPerSec->setValue(200);
        ui().JvSpeedButtonStart->click();
        // A failed ASSERT leaves this helper, not the calling test, whose later checks then still
        // run.
        ASSERT_TRUE(waitUntil([this] { return !searching(); }));
    }

    // In order: number of frames, frames per second, preview width and preview height. The four
    // values differ, so a value shown in the wrong box is noticed.
    FindFrameSettings m_settings { 7, 3, 120, 90 };
    bool m_forward = true;
    FakePlayer m_player;
    // Declared last so that it is destroyed first, while the settings, direction and player it
    // uses still exist.
    std::unique_ptr<TFormFindFrame> m_dialog;
};

TEST_F(FindFrameDialogTest, OpensWithTheStoredSettingsAndTheSearchDirection)
{
    for (bool forward : { true, false }) {
        m_forward = forward;
        make();
        EXPECT_EQ(m_dialog->windowTitle(), "Find Frame");
        EXPECT_EQ(ui().SpinEditFrames->value(), 7);
        EXPECT_EQ(ui().EditFramesPerSec->value(), 3);
        // 1000 / 3 in whole milliseconds.
        EXPECT_EQ(m_dialog->JvThreadTimerFrame()->interval(), 333);
        EXPECT_FALSE(m_dialog->JvThreadTimerFrame()->isEnabled());
        EXPECT_EQ(ui().EditWidth->value(), 120);
        EXPECT_EQ(grid().thumbWidth(), 120);
        EXPECT_EQ(grid().thumbHeight(), 90);
        EXPECT_EQ(ui().ComboBoxFrameDir->currentText(), forward ? "Forward" : "Backward");
        EXPECT_TRUE(ui().JvSpeedButtonStart->isEnabled());
        EXPECT_FALSE(ui().JvSpeedButtonStop->isEnabled());
        EXPECT_TRUE(ui().BtnOk->isDefault());
    }
    m_settings.FramesPerSec = 0;
    make();
    EXPECT_EQ(m_dialog->JvThreadTimerFrame()->interval(), 1000) << "a stored rate below 1 counts as 1";
}

TEST_F(FindFrameDialogTest, ASearchGrabsConsecutiveFramesInItsDirectionAndEndsWithTheLastSelected)
{
    // A count of 0 or less still grabs one frame: the rows asking for 0 and -3 expect 101 forwards
    // and 99 backwards.
    const struct
    {
        bool forward;
        int asked;
        std::vector<int> frames;
    } cases[] = {
        { true, 5, run(100, 5, 1) },
        { false, 5, run(100, 5, -1) },
        { true, 1, { 101 } },
        { true, 0, { 101 } },
        { false, -3, { 99 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.forward ? "forwards " : "backwards ") << c.asked);
        // Replacing the player also destroys the old context, so a landing left over from the
        // previous case cannot reach the new state, whose serial starts again at 0.
        m_player = FakePlayer {};
        m_forward = c.forward;
        make();
        search(c.asked);
        EXPECT_EQ(framesIn(grid()), c.frames);
        EXPECT_EQ(grid().selectedIndex(), int(c.frames.size()) - 1);
        EXPECT_EQ(m_dialog->selectedImage(), numbered(c.frames.back())) << "OK now would pick the last frame";
        EXPECT_EQ(m_dialog->selectedFrame()->frameIndex, c.frames.back());
        EXPECT_FALSE(m_dialog->JvThreadTimerFrame()->isEnabled());
        EXPECT_TRUE(ui().JvSpeedButtonStart->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(m_player.handler) << "the dialog no longer listens for frames";
    }
}

TEST_F(FindFrameDialogTest, StepsSlowerThanTheTicksStillGiveEveryFrameOnce)
{
    // With a tick every 5 ms and a landing after 30 ms, several ticks fall within one step. They
    // must neither grab the old frame again nor ask for another step.
    m_player.latencyMs = 30;
    make();
    search(8);
    EXPECT_EQ(framesIn(grid()), run(100, 8, 1));
    EXPECT_EQ(m_player.steps, 8) << "no step is asked for while one is on its way";
}

TEST_F(FindFrameDialogTest, ASearchStopsAtTheTitlesEndsAndSaysSo)
{
    // The title has frames 0 to 499. From 496 three steps succeed and the fourth is refused, so
    // the search ends with 3 pictures of the 10 asked for. From 0 backwards the first step is
    // refused.
    const struct
    {
        bool forward;
        int64_t from;
        std::vector<int> frames;
        const char *note;
    } cases[] = {
        { true, 496, { 497, 498, 499 }, "The search stopped at the end of the title." },
        { false, 2, { 1, 0 }, "The search stopped at the start of the title." },
        { false, 0, {}, "The search stopped at the start of the title." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        m_player = FakePlayer {};
        m_player.position = c.from;
        m_forward = c.forward;
        make();
        search(10);
        EXPECT_EQ(framesIn(grid()), c.frames);
        EXPECT_TRUE(ui().LabelFrameTime->text().contains(c.note)) << ui().LabelFrameTime->text().toStdString();
        // With no pictures this expects -1, which means no selection.
        EXPECT_EQ(grid().selectedIndex(), int(c.frames.size()) - 1);
    }
}

TEST_F(FindFrameDialogTest, ThumbnailsTellTheirTimeAndNumberAndTheSharpestIsMarked)
{
    m_player.position = 1523;
    m_player.length = 5000;
    // The search grabs 1524 to 1528. Frames 1525 and 1528 fall back to 1.0, so the sharpest is
    // 1526 at index 2, with 1527 close behind to catch a comparison that is too coarse.
    m_player.sharpness = { { 1524, 3.0 }, { 1526, 9.5 }, { 1527, 9.0 } };
    make();
    EXPECT_FALSE(ui().ButtonSharpest->isEnabled()) << "nothing to choose from before a search";
    search(5);
    // 1524 is 60 * 25 + 24, hence one minute and frame 24; 1525 is 61 * 25 and starts the next
    // second.
    EXPECT_EQ(grid().toolTipText(0), QStringLiteral("0:01:00.24\nFrame 1524 of title 2"));
    EXPECT_EQ(grid().toolTipText(1), QStringLiteral("0:01:01.00\nFrame 1525 of title 2"));
    EXPECT_EQ(m_dialog->sharpestIndex(), 2);
    EXPECT_EQ(grid().markedIndex(), 2);
    // The mark does not move the selection: the last picture stays selected until the button is
    // clicked.
    EXPECT_EQ(grid().selectedIndex(), 4);
    EXPECT_TRUE(ui().LabelFrameTime->text().startsWith("0:01:01.03")) << "the selected frame's time";
    ui().ButtonSharpest->click();
    EXPECT_EQ(grid().selectedIndex(), 2);
    EXPECT_EQ(m_dialog->selectedFrame()->frameIndex, 1526);
    EXPECT_TRUE(ui().LabelFrameTime->text().startsWith("0:01:01.01"));

    // The part after the dot is a frame number within the second, not a decimal fraction: 181 at
    // 30 frames a second is 6 * 30 + 1, so 6.01. The rows around 90000 check the carry into the
    // hour.
    const struct
    {
        int64_t frame;
        int fps;
        const char *text;
    } times[] = { { 0, 25, "0:00:00.00" }, { 89999, 25, "0:59:59.24" }, { 90000, 25, "1:00:00.00" },
        { 181, 30, "0:00:06.01" } };
    for (const auto &t : times)
        EXPECT_EQ(TFormFindFrame::frameTimeText(t.frame, t.fps), t.text);
}

TEST_F(FindFrameDialogTest, WhileSearchingTheHourglassShowsAndStopEndsIt)
{
    make();
    // Far more frames than the title has. At 10 ms a tick, the 399 frames left after position 100
    // take about 4 seconds, so the search is still running when Stop is clicked.
    ui().SpinEditFrames->setValue(100000);
    ui().EditFramesPerSec->setValue(100);
    ui().JvSpeedButtonStart->click();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(ui().JvSpeedButtonStart->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return m_player.captured >= 3; }));
    ui().JvSpeedButtonStop->click();
    const int grabbed = m_player.captured;
    // Long enough for a landing that was 2 ms away and for several ticks, had the timer gone on.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(m_player.captured, grabbed) << "no grab after Stop, not even of a step on its way";
    EXPECT_EQ(grid().selectedIndex(), grabbed - 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FindFrameDialogTest, AboveAThousandFramesASecondNothingIsGrabbedUntilStop)
{
    make();
    ui().SpinEditFrames->setValue(5);
    ui().EditFramesPerSec->setValue(5000);
    // 1000 / 5000 is 0 in whole milliseconds, and an interval of 0 does not tick. The search
    // counts as running but asks for no step, so Stop has to end it.
    EXPECT_EQ(m_dialog->JvThreadTimerFrame()->interval(), 0);
    ui().JvSpeedButtonStart->click();
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(m_player.captured, 0);
    EXPECT_EQ(m_player.steps, 0);
    EXPECT_TRUE(searching());
    ui().JvSpeedButtonStop->click();
    EXPECT_EQ(grid().count(), 0);
    EXPECT_EQ(m_dialog->selectedImage(), QImage());
    // With nothing grabbed there is no selected frame, so callers must expect a null pointer here.
    EXPECT_EQ(m_dialog->selectedFrame(), nullptr);
}

TEST_F(FindFrameDialogTest, OkStoresTheBoxesAndEveryOtherWayOutStoresNothing)
{
    // A copy, because the dialog writes to m_settings itself and a comparison with that member
    // would prove nothing.
    const FindFrameSettings stored = m_settings;
    const std::function<void(TFormFindFrame &)> exits[] = {
        [](TFormFindFrame &d) { d.ui()->BitBtn2->click(); },
        [](TFormFindFrame &d) { d.close(); },
        [](TFormFindFrame &d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (const auto &leave : exits) {
        make();
        // These four values differ from the stored ones, so a box saved by mistake shows up.
        ui().SpinEditFrames->setValue(-2);
        ui().EditFramesPerSec->setValue(50);
        ui().EditWidth->setValue(64);
        ui().EditHeight->setValue(48);
        leave(*m_dialog);
        EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
        EXPECT_EQ(m_settings.FramesNumb, stored.FramesNumb);
        EXPECT_EQ(m_settings.FramesPerSec, stored.FramesPerSec);
        EXPECT_EQ(m_settings.PreviewWidth, stored.PreviewWidth);
        EXPECT_EQ(m_settings.PreviewHeight, stored.PreviewHeight);
    }
    // The last dialog of the loop still exists after being rejected. Its grid and timer have taken
    // the new values although the settings have not.
    EXPECT_EQ(grid().thumbWidth(), 64) << "the boxes act on the grid at once";
    EXPECT_EQ(grid().thumbHeight(), 48);
    EXPECT_EQ(m_dialog->JvThreadTimerFrame()->interval(), 20);

    make();
    ui().SpinEditFrames->setValue(-2);
    ui().EditFramesPerSec->setValue(50);
    ui().EditWidth->setValue(64);
    ui().EditHeight->setValue(48);
    ui().BtnOk->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_settings.FramesNumb, -2);
    EXPECT_EQ(m_settings.FramesPerSec, 50);
    EXPECT_EQ(m_settings.PreviewWidth, 64);
    EXPECT_EQ(m_settings.PreviewHeight, 48);
}

TEST_F(FindFrameDialogTest, ClosingDuringASearchStopsIt)
{
    make();
    ui().SpinEditFrames->setValue(100000);
    ui().EditFramesPerSec->setValue(100);
    ui().JvSpeedButtonStart->click();
    ASSERT_TRUE(waitUntil([this] { return m_player.captured >= 2; }));
    m_dialog->close();
    // Steps are counted rather than captures, since a timer left running would show itself first
    // by asking for steps.
    const int steps = m_player.steps;
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(m_player.steps, steps) << "no step after closing";
    EXPECT_FALSE(m_dialog->JvThreadTimerFrame()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_settings.FramesNumb, 7);
}

TEST_F(FindFrameDialogTest, TheDirectionBoxSetsTheSearchDirectionForTheNextStart)
{
    make();
    // Index 0 is backward, 1 forward and 2 the empty item. The choice reaches m_forward at once,
    // without a search or OK.
    ui().ComboBoxFrameDir->setCurrentIndex(0);
    EXPECT_FALSE(m_forward);
    search(2);
    EXPECT_EQ(framesIn(grid()), run(100, 2, -1));
    ui().ComboBoxFrameDir->setCurrentIndex(2);
    EXPECT_TRUE(m_forward) << "the empty item counts as forward";
    ui().ComboBoxFrameDir->setCurrentIndex(1);
    EXPECT_TRUE(m_forward);
}
}
