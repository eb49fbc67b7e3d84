// The Find Frame dialog driven like a user against a stand-in player that hands out
// numbered pictures.
#include "formfindframe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include "framesearchplayer.h"
#include "threadtimer.h"
#include "ui_formfindframe.h"

namespace
{
QImage numbered(int n)
{
    QImage image(72, 57, QImage::Format_RGB32);
    image.fill(qRgb(n % 256, (n / 256) % 256, 90));
    return image;
}

class FakePlayer : public FrameSearchPlayer
{
public:
    void playAdvanced(bool forward, double rate) override { calls << QString("advanced %1 %2").arg(forward).arg(rate); }
    void playPause() override
    {
        calls << "playPause";
        playing = true;
    }
    void pauseIfPlaying() override
    {
        calls << "pause";
        playing = false;
    }
    QImage captureFrame() override { return numbered(++captured); }

    QStringList calls;
    bool playing = false;
    int captured = 0;
};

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
    void make()
    {
        m_dialog = std::make_unique<TFormFindFrame>(m_settings, m_forward, m_player);
        m_dialog->show();
    }
    Ui::FormFindFrame &ui() { return *m_dialog->ui(); }
    ThumbnailGrid &grid() { return *ui().ImageEnMView1; }
    bool searching() { return ui().JvSpeedButtonStop->isEnabled(); }
    /// One whole search of `frames` frames, fast.
    void search(int frames)
    {
        ui().SpinEditFrames->setValue(frames);
        ui().EditFramesPerSec->setValue(200);
        ui().JvSpeedButtonStart->click();
        ASSERT_TRUE(waitUntil([this] { return !searching(); }));
    }

    FindFrameSettings m_settings { 7, 3, 120, 90 };
    bool m_forward = true;
    FakePlayer m_player;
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

TEST_F(FindFrameDialogTest, ASearchPlaysGrabsTheFramesAskedAndPausesWithTheLastSelected)
{
    const struct
    {
        int asked;
        int grabbed;
    } cases[] = { { 5, 5 }, { 1, 1 }, { 0, 1 }, { -3, 1 } };
    make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        m_player = FakePlayer {};
        search(c.asked);
        EXPECT_EQ(m_player.captured, c.grabbed);
        EXPECT_EQ(grid().count(), c.grabbed) << "a new search starts from an empty grid";
        EXPECT_EQ(grid().selectedIndex(), c.grabbed - 1);
        EXPECT_EQ(m_dialog->selectedImage(), numbered(c.grabbed)) << "OK now would pick the last frame";
        EXPECT_EQ(m_player.calls, QStringList({ "advanced 1 0.1", "playPause", "pause" }));
        EXPECT_FALSE(m_dialog->JvThreadTimerFrame()->isEnabled());
        EXPECT_TRUE(ui().JvSpeedButtonStart->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(FindFrameDialogTest, WhileSearchingTheHourglassShowsAndStopEndsIt)
{
    make();
    ui().SpinEditFrames->setValue(100000);
    ui().EditFramesPerSec->setValue(100);
    ui().JvSpeedButtonStart->click();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(ui().JvSpeedButtonStart->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return m_player.captured >= 3; }));
    ui().JvSpeedButtonStop->click();
    const int grabbed = m_player.captured;
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(m_player.captured, grabbed) << "no grab after Stop";
    EXPECT_EQ(grid().selectedIndex(), grabbed - 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(m_player.playing);
}

TEST_F(FindFrameDialogTest, AboveAThousandFramesASecondNothingIsGrabbedUntilStop)
{
    make();
    ui().SpinEditFrames->setValue(5);
    ui().EditFramesPerSec->setValue(5000);
    EXPECT_EQ(m_dialog->JvThreadTimerFrame()->interval(), 0);
    ui().JvSpeedButtonStart->click();
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(m_player.captured, 0);
    EXPECT_TRUE(searching());
    ui().JvSpeedButtonStop->click();
    EXPECT_EQ(grid().count(), 0);
    EXPECT_EQ(m_dialog->selectedImage(), QImage());
}

TEST_F(FindFrameDialogTest, OkStoresTheBoxesAndEveryOtherWayOutStoresNothing)
{
    const FindFrameSettings stored = m_settings;
    const std::function<void(TFormFindFrame &)> exits[] = {
        [](TFormFindFrame &d) { d.ui()->BitBtn2->click(); },
        [](TFormFindFrame &d) { d.close(); },
        [](TFormFindFrame &d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (const auto &leave : exits) {
        make();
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

TEST_F(FindFrameDialogTest, ClosingDuringASearchStopsItAndPausesThePlayer)
{
    make();
    ui().SpinEditFrames->setValue(100000);
    ui().EditFramesPerSec->setValue(100);
    ui().JvSpeedButtonStart->click();
    ASSERT_TRUE(waitUntil([this] { return m_player.captured >= 2; }));
    m_dialog->close();
    EXPECT_FALSE(m_player.playing);
    EXPECT_FALSE(m_dialog->JvThreadTimerFrame()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_player.calls.count("pause"), 1);
    EXPECT_EQ(m_settings.FramesNumb, 7);
}

TEST_F(FindFrameDialogTest, TheDirectionBoxSetsTheSearchDirectionForTheNextStart)
{
    make();
    ui().ComboBoxFrameDir->setCurrentIndex(0);
    EXPECT_FALSE(m_forward);
    search(2);
    EXPECT_EQ(m_player.calls.value(0), "advanced 0 0.1");
    ui().ComboBoxFrameDir->setCurrentIndex(2);
    EXPECT_TRUE(m_forward) << "the empty item counts as forward";
    ui().ComboBoxFrameDir->setCurrentIndex(1);
    EXPECT_TRUE(m_forward);
}
}
