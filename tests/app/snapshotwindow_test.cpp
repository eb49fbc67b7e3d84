// The Snapshot button, Enter, and the dialogs of the main window, driven through the real
// window with the real dialogs answered by a timer.
#include "formstillmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "errorreport.h"
#include "imageview.h"
#include "mediaengine.h"
#include "playback/discopendialog.h"
#include "playback/formsetposition.h"
#include "playertesting.h"
#include "savedialog.h"
#include "sourcereader.h"
#include "ui_formstillmark.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
using SnapshotWindowTest = WindowTest;

// Three saves run in a row on one window, and each builds on the settings the one before left: a
// PNG, then a BMP, then a cancelled dialog that must leave the BMP choice in place.
TEST_F(SnapshotWindowTest, ManualSavePreselectsTheTypeRemembersTheNameAndUpdatesTheSettings)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = true;
    // Index 5 selects the PNG filter; choosing BMP in the second save moves it to 6.
    m_window->Settings.ExtenInd = 5;
    const QString folder = m_dir.path() + "/manual";
    QDir().mkpath(folder);

    QString offeredType;
    {
        // The click further down doesn't return until the dialog has closed, so the answer is set
        // up before it. The block ends this answerer's life before the next save creates its own.
        ModalAnswerer answer([&](QWidget *dialog) {
            auto *save = qobject_cast<SaveImageDialog *>(dialog);
            if (!save) {
                ADD_FAILURE() << "not the save dialog: " << dialog->metaObject()->className();
                dialog->close();
                return;
            }
            offeredType = save->selectedNameFilter();
            // Typed without an extension on purpose: the file expected afterwards is frame.png.
            ModalAnswerer::typeFileName(save, folder + "/frame");
            static_cast<QDialog *>(save)->accept();
        });
        m_window->ButtonSnapshotClick();
    }
    EXPECT_TRUE(offeredType.startsWith("(PNG)")) << offeredType.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/frame.png").isFile()) << "the selected type's extension is added";
    // The folder is taken over from the chosen file and stored with its closing slash.
    EXPECT_EQ(m_window->Settings.Path, folder + "/");
    EXPECT_EQ(m_window->Settings.ExtenInd, 5);
    EXPECT_EQ(m_window->Settings.Extension, "png");

    // The next save offers the name chosen last, at its type, and takes another type.
    QString offeredName;
    {
        ModalAnswerer answer([&](QWidget *dialog) {
            auto *save = static_cast<SaveImageDialog *>(dialog);
            offeredType = save->selectedNameFilter();
            offeredName = save->selectedFiles().value(0);
            // The type is switched before the name is typed, so "other" has to become other.bmp
            // although the dialog opened at PNG.
            save->selectNameFilter(SaveImageDialog::tr("(BMP) Windows & OS/2 Bitmap (*.bmp)"));
            ModalAnswerer::typeFileName(save, folder + "/other");
            static_cast<QDialog *>(save)->accept();
        });
        m_window->ButtonSnapshotClick();
    }
    EXPECT_EQ(QFileInfo(offeredName).fileName(), "frame.png");
    EXPECT_TRUE(offeredType.startsWith("(PNG)"));
    EXPECT_TRUE(QFileInfo(folder + "/other.bmp").isFile());
    EXPECT_EQ(m_window->Settings.ExtenInd, 6);
    EXPECT_EQ(m_window->Settings.Extension, "bmp");

    // Cancel writes nothing and changes nothing.
    const QString status = ui().StatusBar1->text();
    {
        ModalAnswerer answer([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
        m_window->ButtonSnapshotClick();
    }
    // The two files are frame.png and other.bmp from the saves above; a third would mean that the
    // cancelled dialog wrote something.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(m_window->Settings.Extension, "bmp");
    EXPECT_EQ(ui().StatusBar1->text(), status);
}

// The disc is left playing here, unlike in the tests that start from a paused frame, so new frames
// can arrive between the click and the write.
TEST_F(SnapshotWindowTest, TheSavedPictureIsTheOneCapturedAtTheClickWhateverArrivesMeanwhile)
{
    m_window->OpenDisc(disc("pal"));
    ASSERT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }));
    m_window->Settings.SaveMode = true;
    // With this setting the 720 pixel wide frame is saved 405 high, which is 720 * 9 / 16.
    m_window->Settings.Geometry = 2;
    const QString file = m_dir.path() + "/playing.png";
    QImage captured;
    ModalAnswerer answer([&](QWidget *dialog) {
        // Taken before events are pumped, so it holds the picture as it stood when the dialog
        // opened. The saved file is compared with this copy.
        captured = ui().ImageEnView1->picture();
        // Frames keep coming while the user picks a name.
        pumpFor(400);
        auto *save = static_cast<SaveImageDialog *>(dialog);
        ModalAnswerer::typeFileName(save, file);
        static_cast<QDialog *>(save)->accept();
    });
    m_window->ButtonSnapshotClick();
    // Proves that playback was still going after the save; with a paused engine the comparison
    // below would show nothing.
    ASSERT_EQ(engineOf(m_window->Player()).State(), GraphState::Running);
    const QImage saved(file);
    EXPECT_EQ(saved.size(), QSize(720, 405));
    // QImage equality also compares the pixel format, and a picture loaded from a file may come
    // back in another one, so both sides are converted first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), captured.convertToFormat(QImage::Format_RGB32));
}

TEST_F(SnapshotWindowTest, AFlippedSnapshotIsWhatTheViewShowsAfterwards)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    m_window->Settings.Extension = "png";
    m_window->Settings.FlipHor = true;
    m_window->ButtonSnapshotClick();
    const QImage saved(m_dir.path() + "/shots/snapshot_1.png");
    ASSERT_FALSE(saved.isNull());
    // The view draws a video frame over its picture, so the frame has to be gone for the flipped
    // picture to be seen.
    EXPECT_TRUE(ui().ImageEnView1->videoFrame().isNull()) << "the unflipped frame is still drawn over the picture";
    EXPECT_EQ(ui().ImageEnView1->picture().convertToFormat(QImage::Format_RGB32),
        saved.convertToFormat(QImage::Format_RGB32));
    // The burnt code can't be read in a mirrored picture. That it is unreadable as saved and
    // readable once mirrored back shows the file was flipped left to right.
    EXPECT_FALSE(codeOf(saved).has_value());
    EXPECT_TRUE(codeOf(saved.mirrored(true, false)).has_value());
}

// No disc is opened, so the view is empty. That counts as a message for the status line and not as
// an error, which is why the list of reported errors must stay empty.
TEST_F(SnapshotWindowTest, WithoutAPictureNothingIsWrittenAndTheStatusLineSaysSo)
{
    m_window->Settings.SaveMode = false;
    m_window->ButtonSnapshotClick();
    EXPECT_TRUE(shots().isEmpty());
    EXPECT_EQ(ui().StatusBar1->text(), "There is no picture to save yet: play a disc first.");
    EXPECT_FALSE(m_window->Timer2()->isActive());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(SnapshotWindowTest, AFailedWriteIsReportedAndLeavesTheStatusLineAlone)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    // Common file systems limit a name to 255 bytes or characters, so 300 letters make the write
    // fail whatever the folder's permissions are.
    m_window->Settings.SaveName = QString(300, 'x');
    ui().StatusBar1->setText("before");
    m_window->ButtonSnapshotClick();
    ASSERT_EQ(m_errors.size(), 1);
    // The part after the bar is the reason for the failure and may differ between systems, so just
    // the fixed beginning is compared.
    EXPECT_TRUE(m_errors[0].startsWith("The snapshot could not be saved. | ")) << m_errors[0].toStdString();
    EXPECT_EQ(ui().StatusBar1->text(), "before");
    EXPECT_FALSE(m_window->Timer2()->isActive());
}

TEST_F(SnapshotWindowTest, AFolderSettingWithoutItsSeparatorStillNamesFilesInsideIt)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    // Joined as it stands, this folder would give "shotssnapshot_1.jpg" beside the folder. The
    // file has to land inside it, and the setting gains its slash along the way.
    m_window->Settings.Path = m_dir.path() + "/shots";
    m_window->ButtonSnapshotClick();
    EXPECT_EQ(shots(), QStringList { "snapshot_1.jpg" });
    EXPECT_EQ(m_window->Settings.Path, m_dir.path() + "/shots/");
}

// Enter takes one snapshot when no box is being typed in, and none otherwise; in manual mode
// one Enter opens the save dialog once.
TEST_F(SnapshotWindowTest, EnterTakesOneSnapshotUnlessABoxHasTheFocus)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    struct Case
    {
        QWidget *focus;
        int snapshots;
    };
    // The view comes first and last, so the final case also shows that Enter works again after the
    // boxes had the focus. The running totals are 1, 1, 1 and 2.
    const Case cases[]
        = { { ui().ImageEnView1, 1 }, { ui().TrackBarZoom, 0 }, { ui().SpeedEdit, 0 }, { ui().ImageEnView1, 1 } };
    int expected = 0;
    for (const Case &c : cases) {
        m_window->activateWindow();
        c.focus->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == c.focus; }, 2000))
            << c.focus->objectName().toStdString();
        QTest::keyClick(c.focus, Qt::Key_Return);
        // Leaves time for a late or second snapshot to appear before the files are counted.
        pumpFor(100);
        expected += c.snapshots;
        EXPECT_EQ(shots().size(), expected) << "Enter in " << c.focus->objectName().toStdString();
    }

    m_window->Settings.SaveMode = true;
    ModalAnswerer answer([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    ui().ImageEnView1->setFocus();
    QTest::keyClick(ui().ImageEnView1, Qt::Key_Return);
    // Long enough for a second dialog to open and be answered too, which would raise the count
    // above 1.
    pumpFor(400);
    EXPECT_EQ(answer.count(), 1);
}

TEST_F(SnapshotWindowTest, SetPositionThroughTheWindowShowsTheTypedTimeAndStaysPaused)
{
    ASSERT_TRUE(pausedOnAFrame());
    // Runs the timer's handler directly, so the test doesn't depend on when its next tick falls.
    m_window->Timer1Timer();
    ModalAnswerer answer([](QWidget *dialog) {
        ASSERT_TRUE(qobject_cast<TFormSetPosition *>(dialog));
        // Seconds and frames are typed and the other boxes keep what the dialog put there. The
        // target is frame 4 * 25 + 3 = 103, which holds while hours and minutes stand at zero.
        dialog->findChild<QSpinBox *>("EditSeconds")->setValue(4);
        dialog->findChild<QSpinBox *>("EditFrames")->setValue(3);
        static_cast<QDialog *>(dialog)->accept();
    });
    m_window->SetPosition1Click();
    // The new frame reaches the view some time after the dialog has closed, hence the wait. On
    // failure the message names the frame seen, or -1 if no code could be read.
    EXPECT_TRUE(waitUntil([this] {
        const auto code = codeOf(ui().ImageEnView1->videoFrame());
        return code && code->frame == 4 * 25 + 3;
    })) << "on screen: "
        << (codeOf(ui().ImageEnView1->videoFrame()) ? codeOf(ui().ImageEnView1->videoFrame())->frame : -1);
    EXPECT_EQ(engineOf(m_window->Player()).State(), GraphState::Paused);
}

TEST_F(SnapshotWindowTest, ADiscNamedAtTheFirstStartPlaysOnceTheRecommendationsHaveClosed)
{
    // Replaces the fixture's window with a new one whose first-start flag is still set, as the
    // next line checks.
    m_window = makeWindow();
    ASSERT_TRUE(m_window->Settings.FirstStart);
    // Starts as true so that the check below can't pass unless the answerer has run and read the
    // engine.
    bool graphWhileOpen = true;
    ModalAnswerer answer([&](QWidget *dialog) {
        // Gives a disc that starts too early the time to do so while the dialog is still open.
        pumpFor(200);
        graphWhileOpen = engineOf(m_window->Player()).GetGraphCreated();
        dialog->close();
    });
    m_window->show();
    m_window->OpenDiscAtStart(disc("pal"));
    ASSERT_TRUE(waitUntil([&] { return answer.count() == 1; }));
    EXPECT_FALSE(graphWhileOpen);
    EXPECT_TRUE(waitUntil([this] { return engineOf(m_window->Player()).State() == GraphState::Running; }));
}

TEST_F(SnapshotWindowTest, TheOpenDialogTakesADiscFolderAFileOrAnImage)
{
    const QString root = disc("pal");
    struct Case
    {
        QString pick;
        QString plays;
    };
    // A disc folder and its VIDEO_TS are taken as picked, while a file inside resolves to the
    // folder that holds it.
    const Case cases[] = {
        { root, root },
        { root + "/VIDEO_TS", root + "/VIDEO_TS" },
        { root + "/VIDEO_TS/VIDEO_TS.IFO", root + "/VIDEO_TS" },
    };
    for (const Case &c : cases) {
        DiscOpenDialog dialog(nullptr, [](const QString &text) { return text; });
        // The dialog has to stand in the folder that contains the pick before the pick can be
        // selected by path.
        dialog.setStartFolder(QFileInfo(c.pick).absolutePath());
        dialog.selectFile(c.pick);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.pick.toStdString();
        // Canonical paths are compared, so links or a different spelling of the same folder make
        // no difference.
        EXPECT_EQ(QDir(dialog.discPath()).canonicalPath(), QDir(c.plays).canonicalPath()) << c.pick.toStdString();
    }
    // A folder without a disc is entered, not taken.
    DiscOpenDialog dialog(nullptr, [](const QString &text) { return text; });
    dialog.setStartFolder(m_dir.path());
    QDir().mkpath(m_dir.path() + "/plain");
    dialog.selectFile(m_dir.path() + "/plain");
    dialog.accept();
    // The dialog is never run modally here, so its result changes through accept alone; for a
    // plain folder that must neither accept nor yield a disc path.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.discPath().isEmpty());
}

// Fit leaves no scroll bar at any window height: the zoom box must not round the fitted zoom up.
TEST_F(SnapshotWindowTest, FitLeavesNoScrollBarAtAnyHeight)
{
    QImage picture(720, 576, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ui().ImageEnView1->setPicture(picture);
    // Steps of 13 from 500 reach 760 exactly, giving 21 heights, odd and even in turn, so that the
    // fitted zoom falls on many different fractions.
    for (int height = 500; height <= 760; height += 13) {
        m_window->resize(1182, height);
        // Events are pumped so that the new size has reached the view before Fit measures it, and
        // again afterwards so that the scroll bars have settled.
        pumpFor(20);
        m_window->Fit1Click();
        pumpFor(20);
        ImageView *view = ui().ImageEnView1;
        // A visible bar with nothing to scroll is accepted; a failure needs a bar that is both
        // visible and has a range.
        EXPECT_FALSE(view->verticalScrollBar()->isVisible() && view->verticalScrollBar()->maximum() > 0) << height;
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible() && view->horizontalScrollBar()->maximum() > 0) << height;
    }
}
}

namespace
{
TEST_F(SnapshotWindowTest, AnOptionsFileThatCannotBeWrittenIsReportedAtClose)
{
    // A plain file stands where the options path needs a folder, so user.conf can't be created
    // below it. Unlike a read-only folder, this also stops a user with full rights.
    QFile blocker(m_dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = std::make_unique<TForm_Stillmark>(
        SettingsStore(m_dir.path() + "/blocker/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
    window->show();
    window->close();
    // Read straight after close, so the options have to be written, and the failure reported,
    // before close returns.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith("The options could not be saved. | ")) << m_errors[0].toStdString();
}
}

namespace
{
// Returns the first field of that name. A missing field yields a marker instead of an empty
// string, so a test can expect its absence and a failure message shows it plainly.
std::string valueOf(const stillmark::SourceFields &fields, const std::string &name)
{
    for (const stillmark::SourceField &field : fields) {
        if (field.name == name)
            return field.value;
    }
    return "(none)";
}

TEST_F(SnapshotWindowTest, ASnapshotRecordsTheFrameItShowsUnlessTheOptionIsOff)
{
    ASSERT_TRUE(pausedOnAFrame());
    m_window->Settings.SaveMode = false;
    m_window->Settings.Extension = "png";
    m_window->ButtonSnapshotClick();
    const QString file = m_dir.path() + "/shots/snapshot_1.png";
    // The code is read back from the saved file and not from the view, so the recorded fields are
    // checked against the very picture they travel with.
    const std::optional<FrameCode> code = codeOf(QImage(file));
    ASSERT_TRUE(code.has_value());
    const stillmark::SourceFields fields = stillmark::readStillSourceFile(file.toStdString());
    EXPECT_EQ(valueOf(fields, "Program"), "Stillmark " + m_window->VersionText.toStdString());
    EXPECT_EQ(valueOf(fields, "Disc"), "(none)") << "a folder has no volume label";
    EXPECT_EQ(valueOf(fields, "Title"), std::to_string(code->title));
    EXPECT_EQ(valueOf(fields, "Frame"), std::to_string(code->frame));
    // The time is worked out from the frame in the file at 25 frames a second, the rate of the
    // disc paused on here.
    EXPECT_EQ(valueOf(fields, "Time"), stillmark::sourceTimeText(code->frame, 25));
    EXPECT_EQ(valueOf(fields, "Display aspect"), "4:3");
    EXPECT_EQ(valueOf(fields, "Deinterlaced"), "no");
    EXPECT_EQ(ui().StatusBar1->text(), "Screenshot is saved to " + file) << "the status line says no more";

    m_window->Settings.RecordSource = false;
    m_window->ButtonSnapshotClick();
    // The second snapshot takes the next number, so the first file with its fields stays untouched
    // and the one read here was written with the option off.
    EXPECT_TRUE(stillmark::readStillSourceFile((m_dir.path() + "/shots/snapshot_2.png").toStdString()).empty());
}
}
