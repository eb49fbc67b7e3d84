// The Options dialog on its own, and through the main window down to the next snapshot.
#include "formoptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>

#include "folderedit.h"
#include "formstillmark.h"
#include "imageview.h"
#include "radiogroup.h"
#include "skin.h"
#include "ui_formstillmark.h"
#include "windowtesting.h"

namespace
{
// Keeps the options next to the dialog that edits them. The dialog writes its results straight
// into m_options and m_useSkin, so both are declared ahead of it and outlive it.
class OptionsDialogTest : public ::testing::Test
{
protected:
    // Replaces any earlier dialog with one that reads m_options anew. Options a test wants to see
    // in the controls must be set before this call.
    void open()
    {
        // Translates two captions and returns all other text unchanged, so the geometry list
        // reveals that its first and last entries pass through the translation.
        m_dialog = std::make_unique<TFormOptions>(m_options, m_useSkin, [](const QString &text) {
            return text == "As Is"      ? QString("Wie es ist")
                : text == "Disc aspect" ? QString("Seitenverhältnis der Disc")
                                        : text;
        });
        m_dialog->show();
    }
    // Gives null when no child has both this name and this type.
    template<class T> T *child(const char *name) { return m_dialog->findChild<T *>(name); }

    SnapshotOptions m_options;
    bool m_useSkin = false;
    std::unique_ptr<TFormOptions> m_dialog;
};

TEST_F(OptionsDialogTest, ShowsTheDefaultsWithTheAutomaticControlsDisabled)
{
    m_options.Path = "/home/user/Pictures/Stillmark/";
    open();
    EXPECT_TRUE(child<QRadioButton>("RadioManually")->isChecked());
    // Looked up as plain QWidget because the six are of different classes. They serve automatic
    // saving only, hence disabled while the manual button is checked.
    for (const char *name :
        { "LabelFileName", "EditSaveName", "LabelPath", "JvDirectoryEdit1", "LabelFileType", "ComboBox1" })
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(child<QLineEdit>("JvDirectoryEdit1")->text(), m_options.Path);
    EXPECT_EQ(child<QLineEdit>("JvDirectoryEdit1")->toolTip(), m_options.Path);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "(JPG) JPEG Bitmap");
    EXPECT_EQ(child<QComboBox>("ComboBox1")->count(), 19);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->itemText(18), "(DCX) Multipage PCX");
    EXPECT_EQ(child<QLineEdit>("EditSaveName")->text(), "snapshot");
    EXPECT_FALSE(child<QCheckBox>("BoxFlipVert")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("BoxFlipHor")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("EditBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CheckBoxSkin")->isChecked());
    auto *geometry = child<RadioGroup>("RadioGroupGeom");
    EXPECT_EQ(geometry->itemIndex(), 0);
    EXPECT_EQ(
        geometry->items(), (QStringList { "Wie es ist", "4 : 3", "16 : 9", "47 : 20", "Seitenverhältnis der Disc" }));

    // A click, unlike setChecked, also emits the clicked signal, as it would for a user.
    child<QRadioButton>("RadioAuto")->click();
    for (const char *name :
        { "LabelFileName", "EditSaveName", "LabelPath", "JvDirectoryEdit1", "LabelFileType", "ComboBox1" })
        EXPECT_TRUE(child<QWidget>(name)->isEnabled()) << name;
    child<QRadioButton>("RadioManually")->click();
    EXPECT_FALSE(child<QWidget>("ComboBox1")->isEnabled());
}

TEST_F(OptionsDialogTest, OkStoresEveryControl)
{
    open();
    child<QRadioButton>("RadioAuto")->click();
    child<QLineEdit>("JvDirectoryEdit1")->setText("/srv/shots");
    child<QComboBox>("ComboBox1")->setCurrentIndex(4);
    // An empty name is stored as it is; the default "snapshot" does not come back in its place.
    child<QLineEdit>("EditSaveName")->setText("");
    child<QCheckBox>("BoxFlipVert")->setChecked(true);
    child<QCheckBox>("EditBox")->setChecked(true);
    child<QCheckBox>("CheckBoxSkin")->setChecked(true);
    child<RadioGroup>("RadioGroupGeom")->setItemIndex(2);
    child<QPushButton>("BtnOk")->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(m_options.SaveMode);
    // The folder was typed without a separator at its end, and OK adds one.
    EXPECT_EQ(m_options.Path, "/srv/shots/");
    EXPECT_EQ(m_options.Extension, "png");
    // ExtenInd counts from one and the list from zero: row 4, png, is stored as 5, and row 0, jpg,
    // as 1.
    EXPECT_EQ(m_options.ExtenInd, 5);
    EXPECT_EQ(m_options.SaveName, "");
    EXPECT_TRUE(m_options.FlipVert);
    EXPECT_FALSE(m_options.FlipHor);
    EXPECT_TRUE(m_options.NeedEdit);
    EXPECT_EQ(m_options.Geometry, 2);
    EXPECT_TRUE(m_useSkin);
}

TEST_F(OptionsDialogTest, CancelChangesNothingButTheExtensionsCase)
{
    // The upper-case code covers two rules at once: it is lowercased even when the dialog is
    // cancelled, and a code that matches no entry shows the first row.
    m_options.Extension = "TIFF";
    // Seven lies beyond the choices 0 to 4. The dialog shows 3 for it but leaves the 7 stored
    // until OK is pressed.
    m_options.Geometry = 7;
    open();
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "(JPG) JPEG Bitmap") << "no type has the code tiff";
    EXPECT_EQ(child<RadioGroup>("RadioGroupGeom")->itemIndex(), 3) << "a value past the choices shows 47 : 20";
    child<QCheckBox>("BoxFlipHor")->setChecked(true);
    child<QRadioButton>("RadioAuto")->click();
    child<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_EQ(m_options.Extension, "tiff");
    EXPECT_TRUE(m_options.SaveMode);
    EXPECT_FALSE(m_options.FlipHor);
    EXPECT_EQ(m_options.Geometry, 7);

    // Starts from the leftover tiff and 7, and OK stores what is shown instead: jpg with index 1,
    // and geometry 3.
    open();
    child<QPushButton>("BtnOk")->click();
    EXPECT_EQ(m_options.Extension, "jpg");
    EXPECT_EQ(m_options.ExtenInd, 1);
    EXPECT_EQ(m_options.Geometry, 3);

    // The disc's own aspect answers to its value only.
    m_options.Geometry = 4;
    open();
    EXPECT_EQ(child<RadioGroup>("RadioGroupGeom")->itemIndex(), 4);
    child<QPushButton>("BtnOk")->click();
    EXPECT_EQ(m_options.Geometry, 4);
}

TEST_F(OptionsDialogTest, TheFolderGetsItsSeparatorAndTheBrowseButtonFillsIt)
{
    // An empty folder stays empty, since a lone separator would mean the root folder. A separator
    // already there is not doubled, and relative names get one too.
    const struct
    {
        const char *typed;
        const char *stored;
    } cases[] = { { "", "" }, { "/srv/shots/", "/srv/shots/" }, { "/srv/shots", "/srv/shots/" }, { "D", "D/" },
        { "relative", "relative/" } };
    for (const auto &c : cases) {
        // OK closes the dialog, so each row gets a new one.
        open();
        child<QLineEdit>("JvDirectoryEdit1")->setText(c.typed);
        child<QPushButton>("BtnOk")->click();
        EXPECT_EQ(m_options.Path, c.stored) << c.typed;
    }
    open();
    auto *folder = child<FolderEdit>("JvDirectoryEdit1");
    QString startedAt;
    // Takes the place of the folder chooser, so browse needs no modal dialog, and records the
    // folder the choice would start in.
    folder->setPicker([&](QWidget *, const QString &start) {
        startedAt = start;
        return QString("/picked/folder");
    });
    folder->setText("/start");
    folder->browse();
    EXPECT_EQ(startedAt, "/start");
    EXPECT_EQ(folder->text(), "/picked/folder");
    folder->setPicker([](QWidget *, const QString &) { return QString(); });
    folder->browse();
    EXPECT_EQ(folder->text(), "/picked/folder") << "a cancelled picker changes nothing";
}

// What the dialog stores reaches the next snapshot, and the save dialog's preselected type.
TEST(OptionsThroughTheWindow, TheNextSnapshotUsesWhatTheDialogStored)
{
    QTemporaryDir dir;
    TForm_Stillmark window(
        SettingsStore(dir.path() + "/user.conf", dir.path() + "/machine.conf", dir.path() + "/Pictures"));
    window.Settings.FirstStart = false;
    window.show();
    window.OpenDisc(QStringLiteral(STILLMARK_DISC_DIR "/pal"));
    ASSERT_TRUE(waitUntil([&] { return !window.ui()->ImageEnView1->videoFrame().isNull(); }));
    // Pauses playback, so the frame stays put while the options change and the snapshot is taken.
    window.ButtonPlayPauseClick();

    const QString folder = dir.path() + "/auto";
    // Must exist before OptionsButtonClick, which returns only after the modal dialog has closed;
    // the answers are given from inside that call.
    ModalAnswerer answer([&](QWidget *dialog) {
        ASSERT_TRUE(qobject_cast<TFormOptions *>(dialog));
        dialog->findChild<QRadioButton *>("RadioAuto")->click();
        dialog->findChild<QLineEdit *>("JvDirectoryEdit1")->setText(folder);
        dialog->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(4);
        dialog->findChild<QLineEdit *>("EditSaveName")->setText("frame");
        dialog->findChild<RadioGroup *>("RadioGroupGeom")->setItemIndex(1);
        dialog->findChild<QPushButton *>("BtnOk")->click();
    });
    window.OptionsButtonClick();
    ASSERT_EQ(answer.count(), 1);
    window.ButtonSnapshotClick();
    // The test never creates this folder, so saving has to. The file name joins the stored name, a
    // counter and the extension.
    const QImage saved(folder + "/frame_1.png");
    ASSERT_FALSE(saved.isNull()) << QDir(folder).entryList().join(",").toStdString();
    // Choice 1 is 4 : 3. The width of 720 is kept and the height becomes 720 * 3 / 4 = 540.
    EXPECT_EQ(saved.size(), QSize(720, 540));
    EXPECT_EQ(window.Settings.ExtenInd, 5);
}
}

namespace
{
// The skin switched from the Options dialog: the view's background at once, every window
// after the switch's delay, and the desktop look back when it is switched off.
TEST(SkinThroughTheWindow, OnAndOffFromTheOptionsDialog)
{
    QTemporaryDir dir;
    TForm_Stillmark window(
        SettingsStore(dir.path() + "/user.conf", dir.path() + "/machine.conf", dir.path() + "/Pictures"));
    window.Settings.FirstStart = false;
    window.show();
    // Style and colour are noted before the skin is touched, as the reference for the pass that
    // switches it off.
    const QString desktopStyle = QApplication::style()->name();
    const QColor desktopFace = window.palette().color(QPalette::Button);
    ASSERT_EQ(window.ui()->ImageEnView1->backgroundColor(), desktopFace);

    // On has to come first, because the second pass checks the way back from the skin that the
    // first one set.
    for (const bool on : { true, false }) {
        ModalAnswerer answer([on](QWidget *dialog) {
            dialog->findChild<QCheckBox *>("CheckBoxSkin")->setChecked(on);
            dialog->findChild<QPushButton *>("BtnOk")->click();
        });
        window.OptionsButtonClick();
        ASSERT_EQ(answer.count(), 1);
        EXPECT_EQ(window.Settings.UseSkin, on);
        const QColor face = on ? window.SkinData1->buttonFace() : desktopFace;
        // Only switching on is held to an immediate change; the background after switching off is
        // checked further down, once the delay has passed.
        if (on) {
            EXPECT_EQ(window.ui()->ImageEnView1->backgroundColor(), face) << "at once when switched on";
        }
        // Reads as "differs from the desktop style" when on is true and "equals it" when on is
        // false. The two seconds leave room for the delay.
        ASSERT_TRUE(waitUntil([&] { return (QApplication::style()->name() == desktopStyle) != on; }, 2000)) << on;
        // Lets the events that follow the style change run before colours are compared.
        pumpFor(50);
        EXPECT_EQ(window.ui()->ImageEnView1->backgroundColor(), face) << on;
        TFormOptions later(
            window.Settings, window.Settings.UseSkin, [](const QString &text) { return text; }, &window);
        later.show();
        EXPECT_EQ(later.palette().color(QPalette::Button), face) << "a dialog opened afterwards, skin " << on;
    }
}
}
