// Frame steps, the clipboard copy, the View switches and dropped discs, in the real window.
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "mediaengine.h"
#include "playertesting.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
// Exercises window commands through the keyboard, menu actions, direct slot calls and sent drag
// events, and judges them by the picture on screen. Generated discs carry a code in each frame, so
// a test can tell which frame or title is shown and whether it moved. Many tests begin from a
// paused frame, change one switch, and compare the screen with the engine's state, the window's
// settings and a saved snapshot. Where a switch has to outlast the session, the window is closed
// and a second one is built on the same settings files.
class ViewSwitchesTest : public WindowTest
{
protected:
    /// Presses `key` where the user's focus is, as the keyboard does.
    void press(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports a focus widget only while its window is active, so the window is activated
        // first.
        m_window->activateWindow();
        focus->setFocus();
        // A failed ASSERT leaves this helper alone, before the key is sent; the calling test goes
        // on to its own checks.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == focus; }, 2000));
        QTest::keyClick(focus, key, modifiers);
    }
    // Returns as soon as the wanted frame is on screen, so it also succeeds at once when that
    // frame was there already. A test that a frame did not change has to let time pass first.
    bool shows(int64_t frame)
    {
        return waitUntil([&] {
            const auto code = codeOf(ui().ImageEnView1->videoFrame());
            return code && code->frame == frame;
        });
    }
};

TEST_F(ViewSwitchesTest, DotAndCommaStepOneFrameAndAPlayingDiscPausesFirst)
{
    const auto paused = pausedOnAFrame();
    ASSERT_TRUE(paused);
    // With the pause at frame 20, two dots lead to 21 and 22 and the comma back to 21.
    const int64_t at = paused->frame;
    press(ui().ImageEnView1, Qt::Key_Period);
    EXPECT_TRUE(shows(at + 1));
    press(ui().ImageEnView1, Qt::Key_Period);
    EXPECT_TRUE(shows(at + 2));
    press(ui().ImageEnView1, Qt::Key_Comma);
    EXPECT_TRUE(shows(at + 1));
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);

    // A box being typed in keeps its keys.
    const QString speed = ui().SpeedEdit->text();
    press(ui().SpeedEdit, Qt::Key_Period);
    // Frame at + 1 is on screen already, so a step made by mistake needs this time to appear
    // before the check can notice it.
    pumpFor(300);
    EXPECT_TRUE(shows(at + 1)) << "a dot typed in the speed box stepped";

    // Playing: the step pauses, then lands one frame after the picture that was on screen.
    m_window->ButtonPlayPauseClick();
    // Makes sure playback has really moved on, more than ten frames past the paused one, before a
    // step is asked for.
    ASSERT_TRUE(waitUntil([&] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame > at + 10;
    }));
    // The speed box still has the focus from the check above, and this step is not meant to come
    // from a box being typed in.
    ui().ImageEnView1->setFocus();
    m_window->NextFrame1Click();
    // Checked without a wait: the pause has to be done by the time the step command returns.
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
    pumpFor(500);
    const auto landed = codeOf(ui().ImageEnView1->videoFrame());
    ASSERT_TRUE(landed);
    // Playback runs until the click, so the landing frame cannot be known beforehand. Two readings
    // 300 ms apart are compared instead, which a player still running would fail.
    pumpFor(300);
    EXPECT_EQ(codeOf(ui().ImageEnView1->videoFrame())->frame, landed->frame) << "a step holds its frame";
}

TEST_F(ViewSwitchesTest, CtrlCPutsWhatASnapshotWouldSaveOnTheClipboardAndWritesNothing)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    m_window->Settings.Extension = "png";
    // This geometry gives 720x405 from the pal disc, because 720 * 9 / 16 = 405. Together with the
    // flip it makes the expected result differ from the plain picture on screen.
    m_window->Settings.Geometry = 2;
    m_window->Settings.FlipHor = true;
    // Emptied first, so an image left from earlier cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    press(ui().ImageEnView1, Qt::Key_C, Qt::ControlModifier);
    pumpFor(100);
    EXPECT_TRUE(shots().isEmpty());
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(720, 405));
    EXPECT_TRUE(ui().StatusBar1->text().contains("clipboard"));

    m_window->ButtonSnapshotClick();
    const QImage saved(m_dir.path() + "/shots/snapshot_1.png");
    ASSERT_FALSE(saved.isNull());
    // QImage counts images of different formats as unequal, so both are brought to one format and
    // the comparison is about the pixels.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), saved.convertToFormat(QImage::Format_RGB32));
}

TEST_F(ViewSwitchesTest, WithoutAPictureNothingIsCopied)
{
    // No disc has been opened in this test; the clipboard is emptied so that a null image
    // afterwards means the command put none there.
    QGuiApplication::clipboard()->clear();
    m_window->CopySnapshot1Click();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_TRUE(ui().StatusBar1->text().contains("no picture"));
}

TEST_F(ViewSwitchesTest, TheSubtitlesSwitchTakesTheSubtitleOffScreenAndSnapshotsAndIsKept)
{
    m_window->OpenDisc(disc("subs"));
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame >= 50;
    }));
    m_window->ButtonPlayPauseClick();
    pumpFor(200);
    // Samples a point in the white subtitle box. It has no size check of its own, so it relies on
    // being given a full picture.
    const auto subtitled = [this](const QImage &picture) {
        const QColor c = picture.pixelColor(360, 476);
        return c.red() > 215 && c.green() > 215 && c.blue() > 215;
    };
    // Proves the subtitle is visible to begin with; without this the check for its absence would
    // mean nothing.
    ASSERT_TRUE(subtitled(ui().ImageEnView1->videoFrame()));
    ui().Subtitles1->trigger();
    EXPECT_TRUE(ui().Subtitles1->isChecked()) << "the switch is the Subtitles list's \"Off\"";
    EXPECT_TRUE(waitUntil([&] { return !subtitled(ui().ImageEnView1->videoFrame()); }));
    m_window->Settings.SaveMode = false;
    m_window->Settings.Extension = "png";
    m_window->ButtonSnapshotClick();
    const QImage saved(m_dir.path() + "/shots/snapshot_1.png");
    ASSERT_FALSE(saved.isNull());
    EXPECT_FALSE(subtitled(saved));

    // Kept for the next start.
    m_window->close();
    m_window = makeWindow();
    // The stored value, the ticked \"Off\" and the engine have to agree right after start, before
    // a disc is opened. The action is checked when subtitles are off, so its state is the opposite
    // of the setting.
    EXPECT_FALSE(m_window->Settings.Subtitles);
    EXPECT_TRUE(ui().Subtitles1->isChecked());
    EXPECT_FALSE(engineOf(m_window->Player()).SubtitlesShown());
}

TEST_F(ViewSwitchesTest, ADroppedDiscPlaysWhateverPartOfItIsDropped)
{
    const QString root = disc("pal");
    // The disc's folder, its VIDEO_TS folder, a file inside that, and an image file: each has to
    // lead to a playing disc.
    const QString cases[] = { root, root + "/VIDEO_TS", root + "/VIDEO_TS/VIDEO_TS.IFO", disc("pal.iso") };
    for (const QString &path : cases) {
        SCOPED_TRACE(path.toStdString());
        // Each round starts from a stopped player, so the Running state checked at its end is not
        // left over from the previous path.
        m_window->Stop1Click();
        pumpFor(100);
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() runs the window's handler before it returns, so acceptance can be read on
        // the next line. The events hold just a pointer to the mime data, which has to live until
        // both are delivered.
        QApplication::sendEvent(m_window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
        EXPECT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }, 10000));
        EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Running);
    }

    // Anything else is not taken.
    QMimeData text;
    // The second URL is the very folder accepted above, so what is refused here is the pair, with
    // a VOB file in front.
    text.setUrls({ QUrl::fromLocalFile(root + "/VIDEO_TS/VTS_01_1.VOB"), QUrl::fromLocalFile(root) });
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}
}

namespace
{
TEST_F(ViewSwitchesTest, DiscAspectShowsTheVideoAtItsShapeAndSnapshotsTakeItAsAGeometry)
{
    // The width stays 720 and the height carries the shape: 720 * 9 / 16 = 405 for the wide disc
    // and 720 * 3 / 4 = 540 for the pal one.
    struct Case
    {
        const char *disc;
        int shownHeight;
    };
    const Case cases[] = { { "wide", 405 }, { "pal", 540 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disc);
        // On for a new user: off first, so the switch is seen turning it on.
        if (ui().DiscAspect1->isChecked())
            ui().DiscAspect1->trigger();
        ASSERT_FALSE(m_window->Settings.ShowDiscAspect);
        ui().DiscAspect1->trigger();
        ASSERT_TRUE(m_window->Settings.ShowDiscAspect);
        m_window->OpenDisc(disc(c.disc));
        ASSERT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }, 10000));
        m_window->ButtonPlayPauseClick();
        // At 100 the picture is shown 720 wide, so its size can be compared with the table
        // directly.
        ui().TrackBarZoom->setValue(100);
        EXPECT_TRUE(waitUntil([&] { return ui().ImageEnView1->imageRect().size() == QSizeF(720, c.shownHeight); }))
            << "shown at " << ui().ImageEnView1->imageRect().height();
        // The mouse still lands on the stored picture's pixels.
        const QPointF corner = ui().ImageEnView1->mapToImage(ui().ImageEnView1->mapToView(QPointF(700, 560)));
        EXPECT_NEAR(corner.x(), 700, 0.01);
        EXPECT_NEAR(corner.y(), 560, 0.01);

        m_window->Settings.SaveMode = false;
        m_window->Settings.Extension = "png";
        // Unlike geometry 2, which gives 405 for the pal disc too, this one follows the disc: 405
        // for wide and 540 for pal.
        m_window->Settings.Geometry = 4;
        // A name for each round, giving wide_1.png and pal_1.png, so the second round cannot read
        // the first one's file.
        m_window->Settings.SaveName = c.disc;
        m_window->ButtonSnapshotClick();
        const QImage saved(m_dir.path() + "/shots/" + c.disc + "_1.png");
        EXPECT_EQ(saved.size(), QSize(720, c.shownHeight));

        // Leaves the switch off, which the next round and the stored-size check after the loop
        // both start from.
        ui().DiscAspect1->trigger();
        EXPECT_FALSE(m_window->Settings.ShowDiscAspect);
    }
    // Switched off, a stored-size picture is shown pixel for pixel again.
    m_window->OpenDisc(disc("wide"));
    ASSERT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }, 10000));
    EXPECT_EQ(ui().ImageEnView1->imageRect().size(), QSizeF(720, 576));
}

TEST_F(ViewSwitchesTest, AMenuAtDiscAspectTakesTheClickOnItsButton)
{
    // On for a new user already.
    if (!ui().DiscAspect1->isChecked())
        ui().DiscAspect1->trigger();
    ASSERT_TRUE(m_window->Settings.ShowDiscAspect);
    m_window->OpenDisc(disc("menu"));
    auto &engine = engineOf(m_window->Player());
    ASSERT_TRUE(waitUntil([&] { return engine.IsMenuShown(); }, 10000));
    // The click point is worked out from the current display, so the disc's shape has to be in
    // effect first. A point mapped at the full 576 rows would miss its place once the picture
    // shrinks.
    ASSERT_TRUE(waitUntil([this] { return ui().ImageEnView1->imageRect().height() < 576; }));
    // The third button's centre, in the picture's own pixels.
    const QPointF at = ui().ImageEnView1->mapToView(QPointF(360, 416));
    // The mouse-down call takes no position, so the move before it is what says where the click
    // lands.
    m_window->ImageEnView1MouseMove(int(at.x()), int(at.y()));
    m_window->ImageEnView1MouseDown();
    EXPECT_TRUE(waitUntil(
        [this] {
            const auto code = codeOf(ui().ImageEnView1->videoFrame());
            // Frames with title code 3 show that the third button's target is playing.
            return code && code->title == 3;
        },
        10000));
}

TEST_F(ViewSwitchesTest, DeinterlaceIsSwitchedInTheEngineKeepsThePausedFrameAndIsKept)
{
    const auto paused = pausedOnAFrame();
    ASSERT_TRUE(paused);
    ui().Deinterlace1->trigger();
    EXPECT_TRUE(m_window->Settings.Deinterlace);
    EXPECT_TRUE(engineOf(m_window->Player()).Deinterlace());
    // Gives a player that wrongly resumed or jumped time to show it before the state and the frame
    // are compared.
    pumpFor(500);
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
    const auto after = codeOf(ui().ImageEnView1->videoFrame());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->frame, paused->frame);

    m_window->close();
    m_window = makeWindow();
    EXPECT_TRUE(ui().Deinterlace1->isChecked());
    EXPECT_TRUE(engineOf(m_window->Player()).Deinterlace());
}
}
