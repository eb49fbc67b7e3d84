// "Edit before saving" through the main window's Snapshot button, in both save modes: Save
// writes the edited picture, the close box writes nothing, the main window's picture stays.
#include "formstillmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "editingtesting.h"
#include "errorreport.h"
#include "formedit.h"
#include "imageview.h"
#include "savedialog.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

namespace
{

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
        m_window->Settings.NeedEdit = true;
        m_window->Settings.SaveMode = false;
        m_window->show();
        m_picture = stillmark::test::editingPicture();
        view()->setPicture(m_picture);
        m_previousDisplay = ErrorReport::setDisplay(
            [this](const QString &what, const QString &detail) { m_errors << what + " | " + detail; });
    }
    void TearDown() override
    {
        ErrorReport::setDisplay(m_previousDisplay);
        EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
    }
    ImageView *view() { return m_window->ui()->ImageEnView1; }
    QString shot(int n) { return m_dir.path() + QStringLiteral("/shots/snapshot_%1.png").arg(n); }

    /// One press of Snapshot; the save dialog (manual mode) takes `manualFile`, and the
    /// Editing dialog gets `edit`.
    void snapshot(const std::function<void(TFormEdit &)> &edit, const QString &manualFile = {})
    {
        QStringList seen;
        ModalAnswerer answer([&](QWidget *dialog) {
            seen << dialog->metaObject()->className();
            if (auto *save = qobject_cast<SaveImageDialog *>(dialog)) {
                ModalAnswerer::typeFileName(save, manualFile);
                static_cast<QDialog *>(save)->accept();
            } else if (auto *editing = qobject_cast<TFormEdit *>(dialog)) {
                EXPECT_EQ(editing->picture(), view()->picture()) << "the dialog starts from the main picture";
                edit(*editing);
            } else {
                dialog->close();
            }
        });
        m_window->ButtonSnapshotClick();
        const QStringList expected
            = manualFile.isEmpty() ? QStringList { "TFormEdit" } : QStringList { "SaveImageDialog", "TFormEdit" };
        EXPECT_EQ(seen, expected);
    }
    static void save(TFormEdit &dialog) { dialog.findChild<QPushButton *>("ButtonSave")->click(); }

    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
    QImage m_picture;
    QStringList m_errors;
    ErrorReport::Display m_previousDisplay;
};

TEST_F(SnapshotEditingTest, AutomaticSaveWritesTheEditedPictureAndLeavesTheMainOne)
{
    snapshot([](TFormEdit &dialog) {
        dialog.Horizontal1Click();
        save(dialog);
    });
    EXPECT_EQ(QImage(shot(1)).convertToFormat(QImage::Format_RGB32), m_picture.mirrored(true, false));
    EXPECT_EQ(view()->picture(), m_picture);
    EXPECT_TRUE(m_window->ui()->StatusBar1->text().endsWith(shot(1)));
    EXPECT_TRUE(m_window->Timer2()->isActive());

    // The next snapshot starts from the main window's picture, not from the edited one.
    snapshot(save);
    EXPECT_EQ(QImage(shot(2)).convertToFormat(QImage::Format_RGB32), m_picture);
}

TEST_F(SnapshotEditingTest, SaveWithoutEditsWritesWhatASaveWithoutTheDialogWrites)
{
    snapshot(save);
    m_window->Settings.NeedEdit = false;
    m_window->ButtonSnapshotClick();
    const QImage edited(shot(1));
    const QImage plain(shot(2));
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(edited, plain);
}

TEST_F(SnapshotEditingTest, TheCloseBoxWritesNothingInEitherMode)
{
    m_window->ui()->StatusBar1->setText("before");
    snapshot([](TFormEdit &dialog) {
        dialog.Vertical1Click();
        dialog.close();
    });
    EXPECT_FALSE(QFileInfo::exists(shot(1)));

    m_window->Settings.SaveMode = true;
    const QString manual = m_dir.path() + "/manual/frame.png";
    QDir().mkpath(m_dir.path() + "/manual");
    snapshot([](TFormEdit &dialog) { dialog.close(); }, manual);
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
        [](TFormEdit &dialog) {
            dialog.Vertical1Click();
            dialog.Horizontal1Click();
            dialog.Undo1Click();
            save(dialog);
        },
        manual);
    EXPECT_EQ(QImage(manual).convertToFormat(QImage::Format_RGB32), m_picture.mirrored(false, true));
    EXPECT_EQ(view()->picture(), m_picture);
}

TEST_F(SnapshotEditingTest, TheDialogAndItsPreviewWindowSpeakTheProgramsLanguage)
{
    m_window->Settings.Language = "German";
    QStringList texts;
    snapshot([&](TFormEdit &dialog) {
        texts << dialog.windowTitle() << dialog.findChild<QMenu *>("FlipRotate1")->title();
        // A timer does not fire again while its handler runs, so the nested window needs its own.
        ModalAnswerer previews([&](QWidget *window) {
            texts << window->windowTitle() << window->findChild<QListWidget *>("ListPages")->item(0)->text()
                  << window->findChild<QLabel *>("LabelEditContrast")->text();
            static_cast<QDialog *>(window)->reject();
        });
        dialog.ColorAdjust1Click();
        dialog.close();
    });
    EXPECT_EQ(texts, (QStringList { "Bearbeiten", "Spiegeln", "Vorschau", "Kontrast", "Kontrast" }));
}

} // namespace
