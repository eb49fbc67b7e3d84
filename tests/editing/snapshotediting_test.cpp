// "Edit before saving" through the main window's Snapshot button, in both save modes: Save
// writes the edited picture, the close box writes nothing, the main window's picture stays.
// The window makes the dialog in its module, so the dialog is driven as a user drives it: by
// its menu commands and buttons, not through its class.
#include "formstillmark.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "editingtesting.h"
#include "errorreport.h"
#include "imageview.h"
#include "savedialog.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

namespace
{

// Each test gets its own window, settings files and shots folder under one temporary directory, so
// snapshot numbers start again at 1 in every test.
class SnapshotEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<TForm_Stillmark>(
            SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures"));
        m_window->Settings.FirstStart = false;
        m_window->Settings.Path = m_dir.path() + "/shots/";
        m_window->Settings.Extension = "png";
        // With NeedEdit on, a snapshot passes through the Editing dialog. SaveMode false names the
        // file automatically; tests that set it to true get the save dialog first.
        m_window->Settings.NeedEdit = true;
        m_window->Settings.SaveMode = false;
        m_window->show();
        m_picture = stillmark::test::editingPicture();
        view()->setPicture(m_picture);
        // Reports are collected instead of shown. The handler captures this, so TearDown has to
        // put the previous one back before the fixture is destroyed.
        m_previousDisplay = ErrorReport::setDisplay(
            [this](const QString &what, const QString &detail) { m_errors << what + " | " + detail; });
    }
    void TearDown() override
    {
        ErrorReport::setDisplay(m_previousDisplay);
        // An error reported anywhere in a test fails it, even when its own checks pass.
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
    }
    ImageView *view() { return m_window->ui()->ImageEnView1; }
    QString shot(int n) { return m_dir.path() + QStringLiteral("/shots/snapshot_%1.png").arg(n); }

    /// One press of Snapshot; the save dialog (manual mode) takes `manualFile`, and the
    /// Editing dialog gets `edit`.
    void snapshot(const std::function<void(QDialog &)> &edit, const QString &manualFile = {})
    {
        QStringList seen;
        // The answerer must exist before the click, because the dialogs are modal and the click
        // returns only once they are closed.
        ModalAnswerer answer([&](QWidget *dialog) {
            seen << dialog->metaObject()->className();
            if (auto *save = qobject_cast<SaveImageDialog *>(dialog)) {
                ModalAnswerer::typeFileName(save, manualFile);
                // Goes through QDialog, where accept() is public; the call is virtual, so an
                // override in the save dialog still runs.
                static_cast<QDialog *>(save)->accept();
            } else if (dialog->inherits("TFormEdit")) {
                // The dialog was recognised by its meta-object class name, so the test needs no
                // declaration of the module's class.
                edit(*static_cast<QDialog *>(dialog));
            } else {
                // An unexpected dialog is closed so that the test goes on and fails at the
                // comparison of seen, instead of hanging.
                dialog->close();
            }
        });
        m_window->ButtonSnapshotClick();
        // The order counts: in manual mode the file name is chosen before the picture is edited.
        const QStringList expected
            = manualFile.isEmpty() ? QStringList { "TFormEdit" } : QStringList { "SaveImageDialog", "TFormEdit" };
        EXPECT_EQ(seen, expected);
    }
    static void save(QDialog &dialog) { dialog.findChild<QPushButton *>("ButtonSave")->click(); }
    // Actions are looked up by object name, so the name must be that of a QAction inside the
    // dialog.
    static void command(QDialog &dialog, const char *name) { dialog.findChild<QAction *>(name)->trigger(); }

    // Declared first and so destroyed last: the window is gone before its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
    QImage m_picture;
    QStringList m_errors;
    ErrorReport::Display m_previousDisplay;
};

TEST_F(SnapshotEditingTest, AutomaticSaveWritesTheEditedPictureAndLeavesTheMainOne)
{
    snapshot([](QDialog &dialog) {
        command(dialog, "Horizontal1");
        save(dialog);
    });
    // The PNG may load in another pixel format; converting to RGB32 lets the comparison turn on
    // the pixels alone.
    EXPECT_EQ(QImage(shot(1)).convertToFormat(QImage::Format_RGB32), m_picture.mirrored(true, false));
    EXPECT_EQ(view()->picture(), m_picture);
    EXPECT_TRUE(m_window->ui()->StatusBar1->text().endsWith(shot(1)));
    EXPECT_TRUE(m_window->Timer2()->isActive());

    // The next snapshot starts from the main window's picture, not from the edited one.
    snapshot(save);
    // An unflipped second file shows that the first edit did not reach the main window's picture.
    EXPECT_EQ(QImage(shot(2)).convertToFormat(QImage::Format_RGB32), m_picture);
}

bool editingModuleMapped()
{
    // Linux lists the files mapped into the process here. A list that can't be opened counts as
    // not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("stillmark-editing.so");
}

TEST_F(SnapshotEditingTest, SaveWithoutEditsWritesWhatASaveWithoutTheDialogWrites)
{
    // The first edit of the process brings the dialog's module in.
    EXPECT_FALSE(editingModuleMapped());
    snapshot(save);
    EXPECT_TRUE(editingModuleMapped());
    m_window->Settings.NeedEdit = false;
    // Clicked directly, because snapshot() would expect an Editing dialog that NeedEdit has just
    // switched off.
    m_window->ButtonSnapshotClick();
    const QImage edited(shot(1));
    const QImage plain(shot(2));
    // Two files that failed to load would both be null images and compare equal, so this has to be
    // ruled out first.
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(edited, plain);
}

TEST_F(SnapshotEditingTest, TheCloseBoxWritesNothingInEitherMode)
{
    // A marker text: it is still there at the end only if neither snapshot reported a save.
    m_window->ui()->StatusBar1->setText("before");
    snapshot([](QDialog &dialog) {
        command(dialog, "Vertical1");
        dialog.close();
    });
    EXPECT_FALSE(QFileInfo::exists(shot(1)));

    m_window->Settings.SaveMode = true;
    const QString manual = m_dir.path() + "/manual/frame.png";
    // The folder is made beforehand, so a missing file can't be put down to a missing folder.
    QDir().mkpath(m_dir.path() + "/manual");
    snapshot([](QDialog &dialog) { dialog.close(); }, manual);
    EXPECT_FALSE(QFileInfo::exists(manual));
    EXPECT_EQ(m_window->ui()->StatusBar1->text(), "before");
    EXPECT_FALSE(m_window->Timer2()->isActive());
    EXPECT_EQ(view()->picture(), m_picture);
    EXPECT_EQ(m_window->Settings.Path, m_dir.path() + "/manual/") << "what the save dialog chose stays";
}

TEST_F(SnapshotEditingTest, ManualSaveWritesTheEditedPictureUnderTheChosenName)
{
    m_window->Settings.SaveMode = true;
    const QString manual = m_dir.path() + "/manual/frame.png";
    QDir().mkpath(m_dir.path() + "/manual");
    snapshot(
        [](QDialog &dialog) {
            command(dialog, "Vertical1");
            command(dialog, "Horizontal1");
            // Undo takes back only the horizontal flip, which leaves the vertical one for the
            // comparison below.
            command(dialog, "Undo1");
            save(dialog);
        },
        manual);
    EXPECT_EQ(QImage(manual).convertToFormat(QImage::Format_RGB32), m_picture.mirrored(false, true));
    EXPECT_EQ(view()->picture(), m_picture);
}

TEST_F(SnapshotEditingTest, TheDialogAndItsPreviewWindowSpeakTheProgramsLanguage)
{
    m_window->Settings.Language = "German";
    // Filled in the order the windows appear: two texts from the dialog, then three from the
    // preview window.
    QStringList texts;
    snapshot([&](QDialog &dialog) {
        texts << dialog.windowTitle() << dialog.findChild<QMenu *>("FlipRotate1")->title();
        // A timer does not fire again while its handler runs, so the nested window needs its own.
        ModalAnswerer previews([&](QWidget *window) {
            texts << window->windowTitle() << window->findChild<QListWidget *>("ListPages")->item(0)->text()
                  << window->findChild<QLabel *>("LabelEditContrast")->text();
            // The preview has to close before the command returns; only then can the dialog itself
            // be closed.
            static_cast<QDialog *>(window)->reject();
        });
        command(dialog, "ColorAdjust1");
        dialog.close();
    });
    EXPECT_EQ(texts, (QStringList { "Bearbeiten", "Spiegeln", "Vorschau", "Kontrast", "Kontrast" }));
}

} // namespace
