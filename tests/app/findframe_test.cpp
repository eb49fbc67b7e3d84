// The frame-search buttons through the real window and engine on generated discs: a search
// offers consecutive exact frames, and the frame picked is where the player, the caption, the
// frame steps, Play and the next snapshot all stand.
#include <algorithm>

#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>

#include "formfindframe.h"
#include "mediaengine.h"
#include "playertesting.h"
#include "sourcereader.h"
#include "threadtimer.h"
#include "thumbnailgrid.h"
#include "ui_formfindframe.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
// Starts one step beyond `from`, since a search does not offer the frame it starts on: from 95
// with step 1 the list begins at 96, from 104 with step -1 at 103.
std::vector<int> consecutive(int from, int count, int step)
{
    std::vector<int> frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(from + i * step);
    return frames;
}

// Drives searches through the window's own buttons. A test pauses on a known frame with
// pausedOn(), runs the search and answers its dialog with searchThen(), then checks the state left
// behind. Frame numbers are read from codes in the pictures themselves, so they can be compared
// with what the engine reports.
class FindFrameWindowTest : public WindowTest
{
protected:
    stillmark::media::MediaEngine &engine() { return engineOf(m_window->Player()); }

    /// A disc paused exactly on `frame` of `title`.
    bool pausedOn(int title, int frame, const char *name = "pal")
    {
        m_window->OpenDisc(disc(name));
        // A readable code shows that playback has really begun; only then is there something to
        // pause and to move.
        if (!waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }))
            return false;
        pumpFor(300);
        m_window->ButtonPlayPauseClick();
        // The position is given as minutes, seconds and frames at 25 frames a second: frame 120 is
        // 4 seconds and 20 frames.
        const int seconds = frame / 25;
        engine().DVDPlayAt(title, 0, seconds / 60, seconds % 60, frame % 25);
        const auto code = [this] { return codeOf(ui().ImageEnView1->videoFrame()); };
        // Waits for the picture, not just for the command: the code on screen must name both the
        // title and the frame before the paused state is checked.
        return waitUntil([&] { return code() && code()->title == title && code()->frame == frame; })
            && engine().State() == GraphState::Paused;
    }

    /// Runs one search of `frames` grabs at the stored rate from the window's button and hands
    /// the dialog, with the search over, to `then`, which closes it.
    void searchThen(bool forward, int frames, const std::function<void(TFormFindFrame &)> &then)
    {
        bool answered = false;
        // Has to be in place before the button is clicked below, because the click does not return
        // until the modal dialog is closed.
        ModalAnswerer answer([&](QWidget *widget) {
            auto *dialog = qobject_cast<TFormFindFrame *>(widget);
            if (!dialog) {
                ADD_FAILURE() << "not the Find Frame dialog";
                // Closes an unexpected dialog too, or the click that opened it would never return.
                widget->close();
                return;
            }
            answered = true;
            dialog->ui()->SpinEditFrames->setValue(frames);
            dialog->ui()->JvSpeedButtonStart->click();
            bool stayedPaused = true;
            EXPECT_TRUE(waitUntil(
                [&] {
                    // Sampled at each poll, and one sample that is not paused makes the flag false
                    // for good.
                    stayedPaused = stayedPaused && engine().State() == GraphState::Paused;
                    // The start button being enabled again is the sign that the search is over;
                    // there are 20 seconds for that.
                    return dialog->ui()->JvSpeedButtonStart->isEnabled();
                },
                20000));
            EXPECT_TRUE(stayedPaused) << "the player stays paused while the search steps it";
            then(*dialog);
        });
        if (forward)
            ui().JvSpeedButtonRight->click();
        else
            ui().JvSpeedButtonLeft->click();
        // The checks in `then` run only inside the dialog, so without this a dialog that never
        // opened would pass unnoticed.
        EXPECT_TRUE(answered);
    }

    // An unreadable picture gives -1 rather than being left out, so positions still match the
    // grid's rows. With `flipped` the pictures are turned upright first, for searches made with
    // FlipVert on.
    static std::vector<int> codesIn(const ThumbnailGrid &grid, bool flipped = false)
    {
        std::vector<int> codes;
        for (int i = 0; i < grid.count(); ++i) {
            const auto code = codeOf(flipped ? grid.image(i).mirrored(false, true) : grid.image(i));
            codes.push_back(code ? code->frame : -1);
        }
        return codes;
    }

    int frameOnScreen() { return codeOf(ui().ImageEnView1->videoFrame()).value_or(FrameCode { -1, -1 }).frame; }

    // The caller must have set the speed box to 200 before the search, as that is the value
    // expected back.
    void expectPausedAfterTheDialog()
    {
        EXPECT_EQ(engine().State(), GraphState::Paused);
        EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
        EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());
        EXPECT_EQ(ui().SpeedEdit->value(), 200) << "the speed box is back to its value";
        EXPECT_FALSE(m_window->FrameSearchActive);
    }
};

// The starting points are chosen for their surroundings: 95 and 104 make the search cross a
// boundary in either direction, and 57 stays inside one GOP. In title 3 only four frames follow
// 95, so ten are asked for and 96 to 99 are offered.
TEST_F(FindFrameWindowTest, ASearchOffersTheConsecutiveFramesInItsDirection)
{
    const struct
    {
        const char *what;
        int title;
        int from;
        bool forward;
        std::vector<int> frames;
        const char *note;
    } cases[] = {
        { "forwards across a GOP and a chapter start", 1, 95, true, consecutive(95, 10, 1), "" },
        { "backwards across a GOP and a chapter start", 1, 104, false, consecutive(104, 10, -1), "" },
        { "backwards inside a GOP", 2, 57, false, consecutive(57, 10, -1), "" },
        { "to the title's end", 3, 95, true, { 96, 97, 98, 99 }, "The search stopped at the end of the title." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pausedOn(c.title, c.from));
        ui().SpeedEdit->setValue(200);
        searchThen(c.forward, 10, [&](TFormFindFrame &dialog) {
            ThumbnailGrid &grid = *dialog.ui()->ImageEnMView1;
            EXPECT_EQ(codesIn(grid), c.frames);
            // After a search the last frame grabbed is the selected one.
            EXPECT_EQ(grid.selectedIndex(), grid.count() - 1);
            EXPECT_TRUE(dialog.ui()->LabelFrameTime->text().contains(c.note));
            // back() below needs at least one frame.
            ASSERT_FALSE(dialog.grabbedFrames().empty());
            EXPECT_EQ(dialog.grabbedFrames().back().frameIndex, c.frames.back());
            EXPECT_EQ(dialog.grabbedFrames().back().title, c.title);
            dialog.ui()->BitBtn2->click();
        });
        expectPausedAfterTheDialog();
        EXPECT_FALSE(m_window->FramePicked);
        ASSERT_TRUE(engine().CurrentFrame());
        EXPECT_EQ(engine().CurrentFrame()->frameIndex, c.frames.back())
            << "Cancel leaves the player where the search ended";
        EXPECT_EQ(m_window->Settings.FramesNumb, 10) << "Cancel stores nothing";
    }
}

// Takes the first, a middle and the last of the ten frames offered, which are 121, 125 and 130.
// Each round accepts one, then takes a snapshot, steps on and back, takes another and plays on.
TEST_F(FindFrameWindowTest, ThePickIsWhereThePlayerStandsForStepsPlayAndTheNextSnapshot)
{
    const int from = 120;
    for (const int pick : { 0, 4, 9 }) {
        SCOPED_TRACE(pick);
        ASSERT_TRUE(pausedOn(1, from));
        ui().SpeedEdit->setValue(200);
        ui().TrackBarZoom->setValue(77);
        // With the flip on, a picked frame that was flipped a second time by the snapshot would
        // show up in the file.
        m_window->Settings.FlipVert = true;
        // Automatic naming, so that the snapshots below open no save dialog.
        m_window->Settings.SaveMode = false;
        m_window->Settings.Extension = QStringLiteral("png");
        // Rows count from 0 and the first one holds the frame after `from`: row 4 is 120 + 1 + 4 =
        // 125.
        const int picked = from + 1 + pick;

        QImage pickedImage;
        searchThen(true, 10, [&](TFormFindFrame &dialog) {
            ThumbnailGrid &grid = *dialog.ui()->ImageEnMView1;
            EXPECT_EQ(codesIn(grid, true), consecutive(from, 10, 1)) << "grabbed as a snapshot is: flipped";
            // A real mouse click at the thumbnail's centre, so the grid's own hit testing takes
            // part.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.thumbnailRect(pick).center());
            pickedImage = dialog.selectedImage();
            EXPECT_TRUE(dialog.ui()->LabelFrameTime->text().startsWith(TFormFindFrame::frameTimeText(picked, 25)));
            dialog.ui()->BtnOk->click();
        });
        expectPausedAfterTheDialog();
        EXPECT_EQ(ui().TrackBarZoom->value(), 77) << "the zoom is as before the dialog";
        EXPECT_TRUE(m_window->FramePicked);
        EXPECT_EQ(ui().ImageEnView1->picture(), pickedImage);
        const auto shown = engine().CurrentFrame();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->frameIndex, picked) << "the engine stands on the pick itself";
        // Seconds and frames at 25 a second, two digits each: frame 121 ends the title with "00:
        // 00: 04: 21".
        const QString time = QStringLiteral("00: 00: %1: %2")
                                 .arg(picked / 25, 2, 10, QLatin1Char('0'))
                                 .arg(picked % 25, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(m_window->windowTitle().endsWith(time)) << m_window->windowTitle().toStdString();

        const QStringList earlier = shots();
        m_window->ButtonSnapshotClick();
        const QStringList after = shots();
        // One press adds exactly one file, and the last in the list is taken to be it.
        ASSERT_EQ(after.size(), earlier.size() + 1);
        const QImage written(m_dir.path() + "/shots/" + after.last());
        // Both sides are brought to one pixel format, because images of different formats do not
        // compare equal.
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), pickedImage.convertToFormat(QImage::Format_RGB32));
        // One mirroring must make the code readable, which shows that the file was flipped exactly
        // once.
        EXPECT_EQ(codeOf(written.mirrored(false, true))->frame, picked);
        const stillmark::SourceFields recorded
            = stillmark::readStillSourceFile((m_dir.path() + "/shots/" + after.last()).toStdString());
        EXPECT_NE(
            std::find(recorded.begin(), recorded.end(), stillmark::SourceField { "Frame", std::to_string(picked) }),
            recorded.end())
            << "the file records the pick";

        // The first snapshot used up the pick. Stepping on and back returns to the same frame
        // number, but the next snapshot has to grab and flip it anew.
        m_window->NextFrame1Click();
        EXPECT_TRUE(waitUntil([&] { return frameOnScreen() == picked + 1; })) << frameOnScreen();
        m_window->PreviousFrame1Click();
        EXPECT_TRUE(waitUntil([&] { return frameOnScreen() == picked; })) << frameOnScreen();
        m_window->ButtonSnapshotClick();
        EXPECT_EQ(codeOf(QImage(m_dir.path() + "/shots/" + shots().last()).mirrored(false, true))->frame, picked)
            << "after a step the snapshot grabs the frame on screen";

        m_window->ButtonPlayPauseClick();
        // The first frame other than the pick must come shortly after it: for 125 that is 126 to
        // 139. A lower number would mean that Play went back, a higher one that it jumped ahead.
        EXPECT_TRUE(waitUntil([&] { return frameOnScreen() != picked; }));
        EXPECT_GT(frameOnScreen(), picked);
        EXPECT_LT(frameOnScreen(), picked + 15) << "Play goes on from the pick";
        // The window and its settings last through the rounds, so the flip is switched off before
        // the next pausedOn().
        m_window->Settings.FlipVert = false;
    }
}

TEST_F(FindFrameWindowTest, TheCleanFrameAmongBlurredAndCombedOnesIsMarkedAndSharpestPicksIt)
{
    // The sharp disc's frame 27 is its one clean frame; 24, 26, 28 and 30 are combed.
    for (const bool forward : { true, false }) {
        SCOPED_TRACE(forward ? "forwards" : "backwards");
        // Both searches cover frame 27: from 22 they offer 23 to 32, from 32 they offer 31 to 22.
        // Either way it is in row 4, neither first nor last.
        ASSERT_TRUE(pausedOn(1, forward ? 22 : 32, "sharp"));
        searchThen(forward, 10, [&](TFormFindFrame &dialog) {
            ThumbnailGrid &grid = *dialog.ui()->ImageEnMView1;
            ASSERT_EQ(grid.count(), 10);
            const int marked = grid.markedIndex();
            // The row is used as an index next, so a missing mark has to end the checks here.
            ASSERT_GE(marked, 0);
            EXPECT_EQ(codeOf(grid.image(marked))->frame, 27);
            // The button must move the selection to the marked row, and accepting then puts the
            // engine on frame 27.
            dialog.ui()->ButtonSharpest->click();
            EXPECT_EQ(grid.selectedIndex(), marked);
            EXPECT_EQ(dialog.selectedFrame()->frameIndex, 27);
            dialog.ui()->BtnOk->click();
        });
        EXPECT_EQ(engine().CurrentFrame()->frameIndex, 27);
    }
}

TEST_F(FindFrameWindowTest, ClosingDuringASearchLeavesThePlayerPausedAndTheSettingsAlone)
{
    ASSERT_TRUE(pausedOnAFrame());
    ui().SpeedEdit->setValue(200);
    bool answered = false;
    ModalAnswerer answer([&](QWidget *widget) {
        auto *dialog = qobject_cast<TFormFindFrame *>(widget);
        ASSERT_TRUE(dialog);
        answered = true;
        // Far more frames than can be grabbed in the time, so the search is still running when the
        // dialog closes.
        dialog->ui()->SpinEditFrames->setValue(100000);
        // Differs from the stored 25, so a value stored on closing would be noticed below.
        dialog->ui()->EditFramesPerSec->setValue(50);
        dialog->ui()->JvSpeedButtonStart->click();
        // Three thumbnails show that the search is well under way before it is interrupted.
        EXPECT_TRUE(waitUntil([&] { return dialog->ui()->ImageEnMView1->count() >= 3; }));
        dialog->close();
        // Closing has to stop the search's timer at once, or it would go on stepping the player.
        EXPECT_FALSE(dialog->JvThreadTimerFrame()->isEnabled());
    });
    ui().JvSpeedButtonRight->click();
    ASSERT_TRUE(answered);
    expectPausedAfterTheDialog();
    EXPECT_EQ(m_window->Settings.FramesNumb, 10);
    EXPECT_EQ(m_window->Settings.FramesPerSec, 25);
    EXPECT_FALSE(m_window->FramePicked);
    // No busy cursor may be left behind by the interrupted search.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
}
