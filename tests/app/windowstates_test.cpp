// What the window shows stays true: a language switch changes texts only, backwards play that
// meets the title's start ends paused, Play without a disc stays Play, one language is checked,
// and the settings reach the disk as soon as the user changes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include "encryption.h"
#include "mediaengine.h"
#include "playertesting.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
// The tests judge playback by the frame code burned into the picture on show, next to the engine's
// state, so a picture that does not match the state is noticed.
class WindowStatesTest : public WindowTest
{
protected:
    stillmark::media::MediaEngine &engine() { return engineOf(m_window->Player()); }
    // Empty while the view has no video frame, so the conditions below test it before they read a
    // title or frame from it.
    std::optional<FrameCode> shownCode() { return codeOf(ui().ImageEnView1->videoFrame()); }
    /// The frame the view shows: the video, or the picture a snapshot or a copy left over it.
    int viewShows()
    {
        const QImage video = ui().ImageEnView1->videoFrame();
        // Without a readable code the result is -1, which no real frame number equals, so a
        // comparison fails cleanly instead of reading an empty optional.
        return codeOf(video.isNull() ? ui().ImageEnView1->picture() : video).value_or(FrameCode { -1, -1 }).frame;
    }
    // Looks the item up by its status tip, because its text changes: the language in use carries a
    // "+ " in front. Gives nullptr when no item matches.
    QAction *languageItem(const QString &name)
    {
        for (QAction *item : ui().Language1->actions()) {
            if (item->statusTip() == name)
                return item;
        }
        return nullptr;
    }
    // Returns all checked names, not just the first, so that two checked languages, or none, fail
    // the comparison.
    QStringList checkedLanguages()
    {
        QStringList checked;
        for (QAction *item : ui().Language1->actions()) {
            if (item->isChecked())
                checked << item->statusTip();
        }
        return checked;
    }
};

TEST_F(WindowStatesTest, ALanguageSwitchWhilePausedChangesTextsOnly)
{
    const auto paused = pausedOnAFrame();
    ASSERT_TRUE(paused);
    // The poll has filled the lists.
    ASSERT_TRUE(waitUntil([&] { return ui().BoxChapter->count() > 0 && ui().BoxTitle->count() == 3; }));
    // The handler is called by hand after the index is set. Half speed must put 50 into SpeedEdit,
    // a value away from the normal 100, so a switch that reset the speed would show up in the
    // loop.
    ui().ComboBoxSpeed->setCurrentIndex(ui().ComboBoxSpeed->findText("/ 2"));
    m_window->ComboBoxSpeedChange();
    ASSERT_EQ(ui().SpeedEdit->value(), 50);
    const QString english = "The snapshot is on the clipboard.";

    // German runs with the video frame in view. The copy made in the Russian round leaves its
    // picture and its status message in place for Arabic and English too, and English comes last
    // to show that the way back works.
    for (const char *language : { "German", "Russian", "Arabic", "English" }) {
        SCOPED_TRACE(language);
        // First with the video frame in view, then with the picture a copy leaves over it.
        if (QLatin1String(language) == QLatin1String("Russian"))
            m_window->CopySnapshot1Click();
        QAction *item = languageItem(language);
        ASSERT_TRUE(item);
        item->trigger();
        // Gives updates that the switch has queued, and the window's poll, time to disturb the
        // state before it is checked.
        pumpFor(100);
        EXPECT_EQ(viewShows(), paused->frame) << "the picture stays";
        EXPECT_EQ(engine().State(), GraphState::Paused);
        EXPECT_EQ(ui().BoxTitle->count(), 3);
        EXPECT_EQ(ui().BoxTitle->currentIndex(), 0);
        EXPECT_GT(ui().BoxChapter->count(), 0);
        EXPECT_GE(ui().BoxChapter->currentIndex(), 0);
        EXPECT_TRUE(ui().BoxTitle->isEnabled());
        EXPECT_EQ(ui().ComboBoxSpeed->currentText(), "/ 2");
        EXPECT_EQ(ui().SpeedEdit->value(), 50);
        // Tag holds the button's state apart from its caption: 0 while it offers Play, 1 while a
        // disc plays. Only the caption may follow the language.
        EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
        EXPECT_EQ(ui().ButtonPlayPause->text(), m_window->TranslateMessage("Play"));
        EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());
        EXPECT_TRUE(ui().JvSpeedButtonRight->isEnabled());
        // German is left out because the copy, which writes this message, is first made in the
        // Russian round.
        if (QLatin1String(language) != QLatin1String("German")) {
            EXPECT_EQ(ui().StatusBar1->text(), m_window->TranslateMessage(english)) << "the status line is translated";
        }
        EXPECT_EQ(checkedLanguages(), QStringList { language }) << "one language checked";
        EXPECT_EQ(item->text(), QStringLiteral("+ ") + language);
    }
    // After Russian and Arabic the status line must be exactly the English sentence again, so
    // nothing may be lost by translating it repeatedly.
    EXPECT_EQ(ui().StatusBar1->text(), english);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(WindowStatesTest, BackwardsPlayThatMeetsTheTitlesStartEndsPausedAndSpacePlaysForwards)
{
    ASSERT_TRUE(pausedOnAFrame());
    // Starts at frame 12 of title 3, so backwards play has only a few frames to go before it meets
    // the start.
    engine().DVDPlayAt(3, 0, 0, 0, 12);
    ASSERT_TRUE(waitUntil([&] { return shownCode() && shownCode()->title == 3 && shownCode()->frame == 12; }));
    // A negative speed means backwards; the value takes effect with the click that starts
    // playback.
    ui().SpeedEdit->setValue(-100);
    m_window->ButtonPlayPauseClick();
    ASSERT_EQ(engine().State(), GraphState::Running);
    ASSERT_TRUE(waitUntil([&] { return shownCode() && shownCode()->frame == 0; }));
    // Frame 0 can be on show before the window has noticed that playback ended, so the button gets
    // up to two seconds to follow.
    EXPECT_TRUE(waitUntil([&] { return ui().ButtonPlayPause->property("Tag").toInt() == 0; }, 2000))
        << "the button shows Play at the start";
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_EQ(engine().State(), GraphState::Paused);
    EXPECT_TRUE(ui().JvSpeedButtonLeft->isEnabled());

    // The speed was last set to -100 and nothing lies before frame 0, so Space has to turn the
    // speed positive to get anywhere.
    m_window->FormKeyDown(Qt::Key_Space);
    EXPECT_EQ(engine().State(), GraphState::Running);
    EXPECT_TRUE(waitUntil([&] { return shownCode() && shownCode()->frame >= 5; })) << "Space plays forwards";
    EXPECT_GT(ui().SpeedEdit->value(), 0);
}

TEST_F(WindowStatesTest, PlayWithoutADiscStaysPlayAndSaysSo)
{
    // The folder exists but is empty, so opening fails for want of a DVD and not because of a
    // wrong path.
    QDir(m_dir.path()).mkpath("empty");
    m_window->OpenDisc(m_dir.path() + "/empty");
    pumpFor(100);
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_FALSE(ui().JvSpeedButtonLeft->isEnabled());
    EXPECT_FALSE(ui().JvSpeedButtonRight->isEnabled());
    EXPECT_TRUE(ui().StatusBar1->text().startsWith("No DVD-Video was found at"))
        << ui().StatusBar1->text().toStdString();
    EXPECT_FALSE(m_window->PlaybackStarted);

    // The status line follows the language like every other text.
    languageItem("German")->trigger();
    EXPECT_TRUE(ui().StatusBar1->text().startsWith(m_window->TranslateMessage("No DVD-Video was found at")));
    // The message continues after its fixed beginning. The line above checks that the beginning is
    // translated, this one that the rest is still there.
    EXPECT_NE(ui().StatusBar1->text(), m_window->TranslateMessage("No DVD-Video was found at"));
    languageItem("English")->trigger();

    // A disc found afterwards plays.
    m_window->OpenDisc(disc("pal"));
    EXPECT_TRUE(waitUntil([&] { return shownCode().has_value(); }));
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 1);
}

TEST_F(WindowStatesTest, ChangedSettingsReachTheDiskAtOnce)
{
    const QString file = m_dir.path() + "/user.conf";
    // Asks the file through a new QSettings each time, while the window is still open. An INI file
    // keeps values as text, which is why the flags are compared with "1" and "0".
    const auto stored = [&](const char *key) { return QSettings(file, QSettings::IniFormat).value(key); };

    ui().Subtitles1->trigger();
    // The expected value comes from the setting as it stands after the trigger, so the test does
    // not depend on the default.
    EXPECT_EQ(stored("Options/Subtitles").toString(), m_window->Settings.Subtitles ? "1" : "0");
    ui().Deinterlace1->trigger();
    EXPECT_EQ(stored("Options/Deinterlace").toString(), m_window->Settings.Deinterlace ? "1" : "0");
    languageItem("Russian")->trigger();
    EXPECT_EQ(stored("Options/Language").toString(), "Russian");
    languageItem("English")->trigger();
    EXPECT_EQ(stored("Options/Language").toString(), "English");
}
}

namespace
{
TEST_F(WindowStatesTest, OptionsOkIsOnTheDiskBeforeTheProgramEnds)
{
    const QString file = m_dir.path() + "/user.conf";
    // Set up before OptionsButtonClick, which blocks until the dialog closes. ASSERT_TRUE is
    // allowed here because the lambda returns nothing.
    ModalAnswerer answer([](QWidget *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("EditSaveName"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOk"));
        ASSERT_TRUE(name && ok);
        name->setText(QStringLiteral("holiday"));
        ok->click();
    });
    m_window->OptionsButtonClick();
    ASSERT_EQ(m_window->Settings.SaveName, "holiday");
    // No close, no exit: what a crash or a kill would leave.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Options/SaveName").toString(), "holiday");
}
}

namespace
{
TEST_F(WindowStatesTest, AnEncryptedDiscSaysWhatToInstallAndShowsNothing)
{
    // With the library present the disc could be decrypted and the message expected below would
    // not appear.
    if (stillmark::media::decryptionLibraryPresent())
        GTEST_SKIP() << "a decryption library is installed";
    m_window->OpenDisc(disc("scrambled"));
    EXPECT_TRUE(waitUntil([&] { return ui().StatusBar1->text().contains("libdvd-pkg"); }, 2000))
        << ui().StatusBar1->text().toStdString();
    EXPECT_TRUE(ui().StatusBar1->text().startsWith("This DVD is encrypted"));
    // Scrambled data must not reach the view as a broken picture.
    EXPECT_TRUE(ui().ImageEnView1->videoFrame().isNull());
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
    EXPECT_FALSE(ui().JvSpeedButtonLeft->isEnabled());
    languageItem("German")->trigger();
    // The comparison stops just before the umlaut, so plain ASCII is enough for it.
    EXPECT_TRUE(ui().StatusBar1->text().startsWith("Diese DVD ist verschl")) << "translated like every message";
    languageItem("English")->trigger();
}
}
