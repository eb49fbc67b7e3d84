// The frame-search buttons through the real window and engine on a generated disc: the search
// plays, grabs in order, and the frame picked is what the next snapshot writes.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>

#include "formfindframe.h"
#include "mediaengine.h"
#include "threadtimer.h"
#include "thumbnailgrid.h"
#include "ui_formfindframe.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
class FindFrameWindowTest : public WindowTest
{
protected:
    /// Runs one search of `frames` grabs from the window's button and hands the dialog, with
    /// the search over, to `then`, which closes it.
    void searchThen(bool forward, int frames, const std::function<void(TFormFindFrame &)> &then)
    {
        bool answered = false;
        ModalAnswerer answer([&](QWidget *widget) {
            auto *dialog = qobject_cast<TFormFindFrame *>(widget);
            if (!dialog) {
                ADD_FAILURE() << "not the Find Frame dialog";
                widget->close();
                return;
            }
            answered = true;
            dialog->ui()->SpinEditFrames->setValue(frames);
            dialog->ui()->JvSpeedButtonStart->click();
            EXPECT_EQ(m_window->Player().engine().State(), GraphState::Running);
            EXPECT_TRUE(waitUntil([&] { return dialog->ui()->JvSpeedButtonStart->isEnabled(); }, 20000));
            then(*dialog);
        });
        if (forward)
            ui().JvSpeedButtonRight->click();
        else
            ui().JvSpeedButtonLeft->click();
        EXPECT_TRUE(answered);
    }

    void expectPausedAfterTheDialog()
    {
        EXPECT_EQ(m_window->Player().engine().State(), GraphState::Paused);
        EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
        EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());
        EXPECT_EQ(ui().SpeedEdit->value(), 200) << "the speed box is back to its value";
        EXPECT_FALSE(m_window->FrameSearchActive);
    }
};

TEST_F(FindFrameWindowTest, SearchesGrabInTheirDirectionAndThePickedFrameIsWhatTheNextSnapshotWrites)
{
    for (const bool forward : { true, false }) {
        SCOPED_TRACE(forward ? "forwards" : "backwards");
        ASSERT_TRUE(pausedOnAFrame());
        if (!forward) {
            // Far enough from the start that the search never reaches it.
            m_window->PositionSeconds = 5;
            m_window->SeekToPosition();
            pumpFor(300);
        }
        ui().SpeedEdit->setValue(200);
        m_window->Settings.FlipVert = true;
        m_window->Settings.SaveMode = false;
        m_window->Settings.Extension = QStringLiteral("png");
        const FindFrameSettings before = m_window->Settings;

        std::vector<int> codes;
        QImage picked;
        // 40 grabs at 25 a second span 1.6 s, four pictures at a tenth of normal speed.
        searchThen(forward, 40, [&](TFormFindFrame &dialog) {
            ThumbnailGrid &grid = *dialog.ui()->ImageEnMView1;
            EXPECT_EQ(grid.count(), 40);
            EXPECT_EQ(grid.selectedIndex(), 39);
            for (int i = 0; i < grid.count(); ++i) {
                // Grabbed as a snapshot would be: flipped.
                const auto code = codeOf(grid.image(i).mirrored(false, true));
                EXPECT_TRUE(code) << "thumbnail " << i;
                codes.push_back(code ? code->frame : -1);
            }
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.thumbnailRect(3).center());
            picked = dialog.selectedImage();
            EXPECT_EQ(picked, grid.image(3));
            dialog.ui()->BtnOk->click();
        });
        ASSERT_EQ(codes.size(), 40u);
        for (size_t i = 1; i < codes.size(); ++i)
            EXPECT_TRUE(forward ? codes[i] >= codes[i - 1] : codes[i] <= codes[i - 1]) << "at " << i;
        EXPECT_NE(codes.front(), codes.back()) << "the disc moved during the search";
        expectPausedAfterTheDialog();
        EXPECT_EQ(m_window->Settings.FramesNumb, 40) << "OK stores the boxes";
        EXPECT_EQ(m_window->Settings.FramesPerSec, before.FramesPerSec);
        EXPECT_TRUE(m_window->FramePicked);
        EXPECT_EQ(ui().ImageEnView1->picture(), picked);

        pumpFor(300);
        const QStringList earlier = shots();
        m_window->ButtonSnapshotClick();
        const QStringList after = shots();
        ASSERT_EQ(after.size(), earlier.size() + 1);
        const QImage written(m_dir.path() + "/shots/" + after.last());
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picked.convertToFormat(QImage::Format_RGB32))
            << "the picked frame, flipped once";
        EXPECT_FALSE(m_window->FramePicked);
        m_window->Settings.FramesNumb = before.FramesNumb;
    }
}

TEST_F(FindFrameWindowTest, ClosingDuringASearchLeavesThePlayerPausedAndTheSettingsAlone)
{
    ASSERT_TRUE(pausedOnAFrame());
    ui().SpeedEdit->setValue(200);
    const QImage shown = ui().ImageEnView1->picture();
    bool answered = false;
    ModalAnswerer answer([&](QWidget *widget) {
        auto *dialog = qobject_cast<TFormFindFrame *>(widget);
        ASSERT_TRUE(dialog);
        answered = true;
        dialog->ui()->SpinEditFrames->setValue(100000);
        dialog->ui()->EditFramesPerSec->setValue(50);
        dialog->ui()->JvSpeedButtonStart->click();
        EXPECT_TRUE(waitUntil([&] { return dialog->ui()->ImageEnMView1->count() >= 3; }));
        dialog->close();
        EXPECT_FALSE(dialog->JvThreadTimerFrame()->isEnabled());
    });
    ui().JvSpeedButtonLeft->click();
    ASSERT_TRUE(answered);
    expectPausedAfterTheDialog();
    EXPECT_EQ(m_window->Settings.FramesNumb, 10);
    EXPECT_EQ(m_window->Settings.FramesPerSec, 25);
    EXPECT_FALSE(m_window->FramePicked);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
}
