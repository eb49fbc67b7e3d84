/*
 * Plays test discs through the main window and checks playback, seeking, snapshots, speed and
 * menus by the frames that arrive. Tests call the handlers that buttons and timers use, then wait
 * until the view shows the expected picture. The disc frames carry their title and frame number,
 * which codeOf reads back, so a test knows which picture is on screen. The pal disc has 25 frames
 * a second, which makes second 6 frame 150. Frames arrive some time after OpenDisc returns, so a
 * test has to wait for the first one before it reads any.
 */
#include "formstillmark.h"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "framecode.h"
#include "imageview.h"
#include "mediaengine.h"
#include "playertesting.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

using stillmark::media::GraphState;

namespace
{
class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<TForm_Stillmark>(
            SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
        m_window->Settings.FirstStart = false;
        m_window->show();
    }

    static QString disc(const char *name) { return QStringLiteral(STILLMARK_DISC_DIR "/") + name; }
    Ui::TForm_Stillmark &ui() { return *m_window->ui(); }
    // The play state is kept in the button's Tag property: 1 while playing, when the caption
    // offers Pause, and 0 while paused or stopped.
    int tag() { return ui().ButtonPlayPause->property("Tag").toInt(); }
    // The view has a null video frame until the engine delivers the first one.
    bool frameOnScreen() { return !ui().ImageEnView1->videoFrame().isNull(); }

    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
};

TEST_F(PlaybackTest, PlayPausePlayStopThroughTheHandlers)
{
    m_window->OpenDisc(disc("pal"));
    // OpenDisc was given the disc's root and found the VIDEO_TS folder below it by itself.
    EXPECT_EQ(m_window->DiscPath, disc("pal") + "/VIDEO_TS");
    EXPECT_TRUE(engineOf(m_window->Player()).GetGraphCreated());
    EXPECT_EQ(tag(), 1);
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Pause");
    EXPECT_TRUE(m_window->Timer1()->isActive());
    EXPECT_TRUE(m_window->PlaybackStarted);
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    EXPECT_EQ(ui().ImageEnView1->picture().size(), QSize(720, 576));

    m_window->ButtonPlayPauseClick();
    EXPECT_EQ(tag(), 0);
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());
    EXPECT_TRUE(ui().JvSpeedButtonRight->isEnabled());
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);

    // Any zoom other than 100 would do; it makes the reset to 100 on resuming visible.
    ui().ImageEnView1->setZoom(40);
    m_window->ButtonPlayPauseClick();
    EXPECT_EQ(tag(), 1);
    EXPECT_DOUBLE_EQ(ui().ImageEnView1->zoom(), 100.0);
    EXPECT_EQ(m_window->CurrentTitle, -1);
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Running);
    EXPECT_FALSE(ui().JvSpeedButtonLeft->isEnabled());

    m_window->Stop1Click();
    // Stop releases the graph altogether, whereas the pause above kept it in the Paused state.
    EXPECT_FALSE(engineOf(m_window->Player()).GetGraphCreated());
    EXPECT_EQ(tag(), 0);
    EXPECT_FALSE(m_window->Timer1()->isActive());
    EXPECT_EQ(m_window->PositionSeconds, 0);
    // Stop while playing leaves the search buttons as they were: disabled.
    EXPECT_FALSE(ui().JvSpeedButtonLeft->isEnabled());
}

TEST_F(PlaybackTest, ThePollFillsTheListsAndTheyPlayTitlesAndChapters)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    // Runs the poll by hand, so the lists are filled now and not at the timer's next tick.
    m_window->Timer1Timer();
    ASSERT_EQ(ui().BoxTitle->count(), 3);
    EXPECT_EQ(ui().BoxTitle->currentText(), "1");
    EXPECT_EQ(ui().BoxChapter->count(), 3);
    EXPECT_EQ(m_window->TitleSeconds, 10);
    // The comparison ends after hours and minutes, because seconds and frames depend on how far
    // playback has come.
    EXPECT_TRUE(m_window->windowTitle().startsWith("Stillmark " + m_window->VersionText + " | 00: 00: "));

    ui().BoxTitle->setCurrentIndex(1);
    // Rows count from zero and titles from one, so row 1 plays title 2.
    m_window->BoxTitleChange(1);
    EXPECT_EQ(m_window->CurrentTitle, 2);
    EXPECT_EQ(m_window->TitleSeconds, 8);
    // Frames of title 1 may still be on screen just after the change, so the test waits for the
    // title number in the picture itself.
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->title == 2;
    }));
    m_window->Timer1Timer();
    EXPECT_EQ(ui().BoxTitle->currentText(), "2");
    EXPECT_EQ(ui().BoxChapter->count(), 4);
    EXPECT_EQ(m_window->TitleSeconds, 8);

    // Row 2 is the third chapter. Frames 100 to 149 are seconds 4 and 5 of this 8-second title at
    // 25 frames a second.
    m_window->BoxChapterChange(2);
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->title == 2 && code->frame >= 100 && code->frame < 150;
    }));
}

TEST_F(PlaybackTest, ASnapshotWhilePausedSavesTheFrameOnScreen)
{
    // False means automatic saving, so the snapshot is written without a save dialog.
    m_window->Settings.SaveMode = false;
    // PNG is lossless, so the frame code can be read from the saved file and compared with the one
    // on screen.
    m_window->Settings.Extension = "png";
    m_window->Settings.Path = m_dir.path() + "/shots/";
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    m_window->ButtonPlayPauseClick();
    // Lets events still queued at the pause run first, so the frame read next is the one that
    // stays on screen.
    QApplication::processEvents();
    const auto shown = codeOf(ui().ImageEnView1->videoFrame());
    ASSERT_TRUE(shown);

    m_window->ButtonSnapshotClick();
    const QString file = m_dir.path() + "/shots/snapshot_1.png";
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(ui().StatusBar1->text(), "Screenshot is saved to " + file);
    EXPECT_TRUE(m_window->Timer2()->isActive());
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(720, 576));
    EXPECT_EQ(codeOf(saved), shown);

    m_window->Settings.Geometry = 2;
    m_window->Settings.FlipVert = true;
    m_window->ButtonSnapshotClick();
    const QImage second(m_dir.path() + "/shots/snapshot_2.png");
    // Choice 2 is 16 : 9, which gives 720 * 9 / 16 = 405 lines.
    EXPECT_EQ(second.size(), QSize(720, 405));
    // Undoes the flip and the reduced height, so the code is read from a picture laid out like the
    // disc's own frame.
    EXPECT_EQ(codeOf(second.mirrored(false, true).scaled(720, 576)), shown);
}

TEST_F(PlaybackTest, TheBlinkChangesColourFiveTimesThenStops)
{
    m_window->Timer2()->start();
    m_window->BlinkCount = 0;
    QLabel *status = ui().StatusBar1;
    const QColor face = m_window->palette().color(QPalette::Button);
    QList<bool> faces;
    // The ticks are called directly, with no waiting. Odd ticks show another colour and even ones
    // the button face, so the sixth ends on the face and stops the timer.
    for (int tick = 0; tick < 6; ++tick) {
        m_window->Timer2Timer();
        faces << (status->palette().color(QPalette::Window) == face);
    }
    EXPECT_EQ(faces, (QList<bool> { false, true, false, true, false, true }));
    EXPECT_FALSE(m_window->Timer2()->isActive());
}

TEST_F(PlaybackTest, WithoutAGraphTheGrabKeepsThePictureAndAPickedFrameIsUsedOnce)
{
    QImage picture(720, 576, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ui().ImageEnView1->setPicture(picture);
    // No disc is open, so there is no graph to grab from and the picture in the view serves as the
    // source.
    m_window->CaptureFrame();
    EXPECT_EQ(ui().ImageEnView1->picture(), picture);

    m_window->Settings.Geometry = 3;
    m_window->CaptureFrame();
    // Choice 3 is 47 : 20, and 720 * 20 / 47 = 306.4 is cut to 306 lines.
    EXPECT_EQ(ui().ImageEnView1->picture().size(), QSize(720, 306));

    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    m_window->ButtonPlayPauseClick();
    QImage picked(720, 576, QImage::Format_RGB32);
    picked.fill(Qt::yellow);
    ui().ImageEnView1->setPicture(picked);
    // Makes CaptureFrame use the picture already in the view instead of grabbing one from the
    // graph. The call clears the flag.
    m_window->FramePicked = true;
    // Back to the unchanged shape, as a resized picture would not equal the picked one.
    m_window->Settings.Geometry = 0;
    m_window->CaptureFrame();
    EXPECT_FALSE(m_window->FramePicked);
    EXPECT_EQ(ui().ImageEnView1->picture(), picked);
    m_window->CaptureFrame();
    // Plain yellow carries no frame code, so finding one proves that the second call grabbed from
    // the graph again.
    EXPECT_TRUE(codeOf(ui().ImageEnView1->picture()).has_value());
}

TEST_F(PlaybackTest, AMissingOutputFolderFallsBackToTheDefaultFolder)
{
    // A plain file sits where a folder is needed, so blocker/sub cannot be created, not even by a
    // user with full rights.
    QFile blocker(m_dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ui().ImageEnView1->setPicture(picture);
    m_window->Settings.SaveMode = false;
    m_window->Settings.Path = m_dir.path() + "/blocker/sub/";
    m_window->ButtonSnapshotClick();
    // The fallback is stored in the settings too, so later snapshots use the default folder
    // directly.
    EXPECT_EQ(m_window->Settings.Path, m_window->DefaultOutputFolder);
    EXPECT_TRUE(QFileInfo(m_window->DefaultOutputFolder + "snapshot_1.jpg").isFile());
}

TEST_F(PlaybackTest, ASeekWhilePausedShowsTheTargetAtOnceAndStaysPaused)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    m_window->Timer1Timer();
    m_window->ButtonPlayPauseClick();
    ASSERT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);

    // SeekToPosition takes no argument; the target is whatever second this field holds.
    m_window->PositionSeconds = 6;
    m_window->SeekToPosition();
    EXPECT_TRUE(m_window->PauseAfterSeek);
    EXPECT_TRUE(m_window->ThreadTimer3()->isActive());
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        // Second 6 at 25 frames a second is frame 150. The match is exact because a paused graph
        // must not run past its target.
        return code && code->frame == 150;
    }));
    // At 40 ms a frame, playback that had resumed would be about seven frames further on by now.
    QTest::qWait(300);
    EXPECT_EQ(codeOf(ui().ImageEnView1->videoFrame())->frame, 150);
    // The handler that ends the seek is called by hand; it has to leave the graph paused and stop
    // its own timer.
    m_window->ThreadTimer3Timer();
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
    EXPECT_FALSE(m_window->ThreadTimer3()->isActive());
    EXPECT_EQ(tag(), 0);
    EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());
}

TEST_F(PlaybackTest, TheEndOfTheDiscStopsAndReleasesTheGraph)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    // Row 2 is the last of the three titles, so the disc ends when it has played out; the wait
    // below is long enough for that.
    m_window->BoxTitleChange(2);
    ASSERT_TRUE(waitUntil([this] { return !engineOf(m_window->Player()).GetGraphCreated(); }, 15000));
    EXPECT_EQ(tag(), 0);
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_FALSE(m_window->Timer1()->isActive());
}

TEST_F(PlaybackTest, APathWithoutDvdVideoSaysSoAndShowsZeroTimes)
{
    // The first path does not exist and the second is a folder without DVD files; both have to
    // give the same result.
    for (const QString &path : { m_dir.path() + "/missing", m_dir.path() }) {
        m_window->OpenDisc(path);
        EXPECT_TRUE(engineOf(m_window->Player()).GetGraphCreated());
        EXPECT_EQ(ui().StatusBar1->text(), "No DVD-Video was found at " + path);
        m_window->Timer1Timer();
        EXPECT_EQ(ui().BoxTitle->count(), 0);
        // The disc reports no length; drawing the ruler raises it to one second.
        EXPECT_EQ(m_window->TitleSeconds, 1);
        EXPECT_TRUE(m_window->windowTitle().endsWith("| 00: 00: 00: 00"));
        // The graph exists even without a disc, so it is released before the next path is opened.
        m_window->Stop1Click();
    }
}

TEST_F(PlaybackTest, SpaceTogglesPlayAndPauseAndArrowsStep)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    m_window->Timer1Timer();
    ui().ImageEnView1->setFocus();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // sendEvent delivers the key before it returns, so the tag can be checked at once.
    QApplication::sendEvent(ui().ImageEnView1, &space);
    EXPECT_EQ(tag(), 0);
    QApplication::sendEvent(ui().ImageEnView1, &space);
    EXPECT_EQ(tag(), 1);
    m_window->Timer1Timer();

    m_window->PositionSeconds = 5;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(ui().ImageEnView1, &right);
    // A 10-second title on this window has a label step of 1 s, so an arrow moves 1 s.
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        // One second on from second 5 is second 6, frame 150. Later frames count as well, since
        // playback is running.
        return code && code->frame >= 150;
    }));
}

TEST_F(PlaybackTest, TheSpeedBoxesDriveTheEngine)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    ui().ComboBoxSpeed->setCurrentIndex(6);
    m_window->ComboBoxSpeedChange();
    // Row 6 means quarter speed: 25 percent in the box, 0.25 in the engine.
    EXPECT_EQ(ui().SpeedEdit->value(), 25);
    EXPECT_TRUE(engineOf(m_window->Player()).PlayForward());
    EXPECT_DOUBLE_EQ(engineOf(m_window->Player()).PlaySpeed(), 0.25);

    m_window->FrameSearchActive = true;
    m_window->SearchForward = false;
    // While a frame search is active, the direction comes from SearchForward and not from the sign
    // in the box: 400 percent gives 0.1 backwards instead of 4.0 forwards.
    ui().SpeedEdit->setValue(400);
    EXPECT_FALSE(engineOf(m_window->Player()).PlayForward());
    EXPECT_NEAR(engineOf(m_window->Player()).PlaySpeed(), 0.1, 1e-9);
    m_window->FrameSearchActive = false;

    // Moves well into the title first, so there are earlier frames for reverse play to reach.
    m_window->PositionSeconds = 6;
    m_window->Timer1Timer();
    m_window->SeekToPosition();
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame >= 150;
    }));
    // The sign sets the direction and the size sets the speed, so -100 is normal speed backwards.
    ui().SpeedEdit->setValue(-100);
    EXPECT_FALSE(engineOf(m_window->Player()).PlayForward());
    EXPECT_DOUBLE_EQ(engineOf(m_window->Player()).PlaySpeed(), 1.0);
    const auto before = codeOf(ui().ImageEnView1->videoFrame());
    ASSERT_TRUE(before);
    // Asking for more than five frames back keeps a small step from passing for reverse play.
    ASSERT_TRUE(waitUntil([this, before] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame < before->frame - 5;
    }));
}

TEST_F(PlaybackTest, ARulerClickSeeksToTheTimeUnderThePointer)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    m_window->Timer1Timer();
    ASSERT_EQ(m_window->TitleSeconds, 10);
    const int w = m_window->frameGeometry().width();
    // Eight tenths along the scale is second 8 of the 10-second title.
    const int x = 35 + (w - 70) * 8 / 10 + 1;
    m_window->PaintBox1MouseUp(x, 40);
    EXPECT_EQ(m_window->PositionSeconds, 8);
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame >= 200;
    }));
    m_window->PaintBox1MouseUp(x, 31);
    EXPECT_EQ(m_window->PositionSeconds, 8);
}

TEST_F(PlaybackTest, TheMenuListShowsTheRootMenuAndTheMouseWorksItsButtons)
{
    m_window->OpenDisc(disc("menu"));
    ASSERT_TRUE(waitUntil([this] { return engineOf(m_window->Player()).IsMenuShown(); }));
    // Button 2 spans (200,248)-(520,328) of the video; at zoom 50 the view shows it halved.
    ui().ImageEnView1->setZoom(50);
    const QPointF inButton2 = ui().ImageEnView1->mapToView(QPointF(360, 290));
    // The move has to come first: the mouse-down handler gets no position, so it acts on the
    // button that the move found.
    m_window->ImageEnView1MouseMove(int(inButton2.x()), int(inButton2.y()));
    m_window->ImageEnView1MouseDown();
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->title == 2;
    }));

    ui().BoxMenu->setCurrentIndex(1);
    // Asks for a menu while title 2 is playing, so the wait below sees the menu come back.
    m_window->BoxMenuChange(1);
    ASSERT_TRUE(waitUntil([this] { return engineOf(m_window->Player()).IsMenuShown(); }));
}

// Searches the process's own memory map, which Linux lists in /proc/self/maps, for the sound
// module. A file that cannot be opened counts as not mapped.
bool soundModuleMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("stillmark-sound.so");
}

TEST_F(PlaybackTest, TheSoundOutputIsLoadedWhenATitlePlaysItsSoundNotAtStart)
{
    // The window's start maps no sound library; playing the disc brings the module in.
    EXPECT_FALSE(soundModuleMapped());
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return frameOnScreen(); }));
    // The first picture may be on screen before any sound is played, so the module is waited for.
    EXPECT_TRUE(waitUntil([] { return soundModuleMapped(); }));
}
}
