// The View menu's Audio, Subtitles and Angle lists in the real window, on the generated "langs"
// disc: title 1 speaks English and German, has an English subtitle (a white box low in the
// picture) and a German one (a yellow box in the middle) and two angles (angle 2's frames carry
// title code 12); title 2 has one French sound track and nothing else.
#include <QMenu>
#include <QSettings>

#include "mediaengine.h"
#include "playertesting.h"
#include "windowfixture.h"

namespace
{
// Drives the window's stream menus as a user would and checks what follows from each choice. A
// test opens the generated disc, waits until the Audio list is filled, and triggers an entry by
// its text. The result is then read from several sides: the tick in the menu, the colour of two
// fixed pixels in the picture, the engine's state, and the values in user.conf. Ticks and stored
// values are mostly checked straight after the trigger, while the picture and the engine's stream
// are waited for. Tests that need a second start close the window and build another on the same
// settings files.
class StreamMenusTest : public WindowTest
{
protected:
    // Separators are left out, so the expected lists name just the choices, in menu order.
    static QStringList entries(const QMenu *menu)
    {
        QStringList texts;
        for (const QAction *item : menu->actions()) {
            if (!item->isSeparator())
                texts << item->text();
        }
        return texts;
    }
    // Gives the first checked entry, or an empty string when nothing is ticked, which then fails
    // the comparison with an expected text.
    static QString ticked(const QMenu *menu)
    {
        for (const QAction *item : menu->actions()) {
            if (item->isChecked())
                return item->text();
        }
        return {};
    }
    static QAction *entry(const QMenu *menu, const QString &text)
    {
        for (QAction *item : menu->actions()) {
            if (item->text() == text)
                return item;
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    // Opens the same user.conf that makeWindow() hands to the settings store. A key that is not
    // there gives an invalid QVariant, whose toString() is empty.
    QVariant stored(const char *key) const
    {
        return QSettings(m_dir.path() + "/user.conf", QSettings::IniFormat).value(key);
    }

    /// The langs disc playing, its streams listed.
    bool openLangs()
    {
        m_window->OpenDisc(disc("langs"));
        // Two sound tracks are what tells title 1 of this disc from title 2, which has one. The
        // Subtitles and Angle lists are not waited for here.
        return waitUntil([this] { return entries(m_window->AudioMenu()).size() == 2; }, 15000);
    }

    static bool german(const QImage &picture)
    {
        // Turns away a null image, whose height is 0, and keeps the sampled rows 256 and 476
        // inside the picture.
        if (picture.height() < 576)
            return false;
        // A point inside the middle box. Yellow needs strong red and green with little blue, so a
        // white pixel (255, 255, 255) fails on blue < 90 and cannot pass for the German subtitle.
        const QColor c = picture.pixelColor(360, 256);
        return c.red() > 200 && c.green() > 170 && c.blue() < 90;
    }
    static bool english(const QImage &picture)
    {
        if (picture.height() < 576)
            return false;
        // A point inside the low box. Each channel must be above 215, so yellow fails here on its
        // blue.
        const QColor c = picture.pixelColor(360, 476);
        return c.red() > 215 && c.green() > 215 && c.blue() > 215;
    }
    QImage shown() { return ui().ImageEnView1->videoFrame(); }
};

TEST_F(StreamMenusTest, ListsTheTitlesStreamsAndASubtitleChosenWhilePausedIsTheOneTheSnapshotHolds)
{
    ASSERT_TRUE(openLangs());
    EXPECT_EQ(entries(m_window->AudioMenu()), (QStringList { "English", "Deutsch" }));
    EXPECT_EQ(ticked(m_window->AudioMenu()), "English");
    EXPECT_EQ(entries(m_window->SubtitlesMenu()), (QStringList { "Off", "English", "Deutsch" }));
    EXPECT_EQ(ticked(m_window->SubtitlesMenu()), "English");
    EXPECT_EQ(entries(m_window->AngleMenu()), (QStringList { "Angle 1", "Angle 2" }));
    EXPECT_EQ(ticked(m_window->AngleMenu()), "Angle 1");
    EXPECT_TRUE(m_window->ui()->View1->actions().contains(m_window->SubtitlesMenu()->menuAction()));

    // Waits for the English subtitle to be on screen at frame 30 or later. The code is tested
    // before its frame is read, since a picture without a readable code gives an empty optional.
    ASSERT_TRUE(waitUntil([this] {
        const auto code = codeOf(shown());
        return code && code->frame >= 30 && english(shown());
    }));
    m_window->ButtonPlayPauseClick();
    // Lets the picture settle after the pause, because the code read next is the reference for the
    // snapshot and for the angle change below.
    pumpFor(300);
    const auto paused = codeOf(shown());
    ASSERT_TRUE(paused);

    entry(m_window->SubtitlesMenu(), "Deutsch")->trigger();
    EXPECT_EQ(ticked(m_window->SubtitlesMenu()), "Deutsch");
    // Both halves matter: the new subtitle has to be drawn and the old one gone, with the player
    // still paused.
    ASSERT_TRUE(waitUntil([this] { return german(shown()) && !english(shown()); }));
    m_window->Settings.SaveMode = false;
    // PNG is lossless, so the colour checks and the frame code can be read back from the file as
    // they were on screen.
    m_window->Settings.Extension = "png";
    m_window->ButtonSnapshotClick();
    // Has to stop the test on a wrong count, since constFirst() below needs a list that is not
    // empty.
    ASSERT_EQ(shots().size(), 1);
    const QImage saved(m_dir.path() + "/shots/" + shots().constFirst());
    EXPECT_TRUE(german(saved));
    EXPECT_FALSE(english(saved));
    EXPECT_EQ(codeOf(saved), paused) << "the paused frame, with the other subtitle";
    EXPECT_EQ(m_window->Settings.SubtitleLanguage, "de");
    EXPECT_EQ(stored("Options/SubtitleLanguage").toString(), "de");
    EXPECT_EQ(stored("Options/Subtitles").toString(), "1");

    // "Off" is the old switch: it keeps its stored value and the language chosen.
    ui().Subtitles1->trigger();
    EXPECT_EQ(ticked(m_window->SubtitlesMenu()), "Off");
    EXPECT_TRUE(waitUntil([this] { return !german(shown()) && !english(shown()); }));
    EXPECT_FALSE(m_window->Settings.Subtitles);
    EXPECT_EQ(stored("Options/Subtitles").toString(), "0");
    EXPECT_EQ(stored("Options/SubtitleLanguage").toString(), "de");
    // A stream chosen while "Off" is ticked switches the subtitles on again.
    entry(m_window->SubtitlesMenu(), "English")->trigger();
    EXPECT_EQ(ticked(m_window->SubtitlesMenu()), "English");
    EXPECT_TRUE(waitUntil([this] { return english(shown()) && !german(shown()); }));
    EXPECT_EQ(stored("Options/Subtitles").toString(), "1");
    EXPECT_EQ(stored("Options/SubtitleLanguage").toString(), "en");

    // The other angle of the same paused frame.
    entry(m_window->AngleMenu(), "Angle 2")->trigger();
    // The frame number must stay and just the title code change: paused at frame 40, the picture
    // has to become { 40, 12 }, where 12 marks angle 2.
    EXPECT_TRUE(waitUntil([&] { return codeOf(shown()) == FrameCode { paused->frame, 12 }; }));
    EXPECT_TRUE(english(shown())) << "the subtitle began before the frame and stays on it";
    EXPECT_EQ(engineOf(m_window->Player()).State(), stillmark::media::GraphState::Paused);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(StreamMenusTest, AChosenSoundLanguageIsKeptAndTheNextStartPlaysItAndAnotherTitleListsItsOwnStreams)
{
    ASSERT_TRUE(openLangs());
    entry(m_window->AudioMenu(), "Deutsch")->trigger();
    EXPECT_EQ(ticked(m_window->AudioMenu()), "Deutsch");
    // Streams are numbered from 0 here, so 1 is the second entry, "Deutsch".
    EXPECT_TRUE(waitUntil([this] { return engineOf(m_window->Player()).GetTitleStreams().audioStream == 1; }));
    EXPECT_EQ(stored("Options/AudioLanguage").toString(), "de");

    // The index counts from 0 as well: 1 selects title 2, the one with the single French track.
    m_window->BoxTitleChange(1);
    ASSERT_TRUE(waitUntil([this] { return entries(m_window->AudioMenu()) == QStringList { "Français" }; }, 15000));
    EXPECT_EQ(ticked(m_window->AudioMenu()), "Français");
    EXPECT_EQ(entries(m_window->SubtitlesMenu()), QStringList { "Off" });
    EXPECT_EQ(entries(m_window->AngleMenu()), QStringList { "Angle 1" });

    m_window->close();
    // The new window reads the user.conf the closed one used, so the language has to come from the
    // stored value. What SetUp() set on the first window is not set again here.
    m_window = makeWindow();
    m_window->show();
    EXPECT_EQ(m_window->Settings.AudioLanguage, "de");
    ASSERT_TRUE(openLangs());
    // The tick is waited for separately, since openLangs() looks at the number of entries and not
    // at which of them is chosen.
    EXPECT_TRUE(waitUntil([this] { return ticked(m_window->AudioMenu()) == "Deutsch"; }));
    EXPECT_EQ(engineOf(m_window->Player()).GetTitleStreams().audioStream, 1);
}

TEST_F(StreamMenusTest, WithNoLanguageChosenTheProgramsLanguageIsTheOneASoundTrackIsPickedIn)
{
    m_window->close();
    // Written after the close, so nothing saved by closing can replace it, and before
    // makeWindow(), which has to find it. The temporary QSettings writes its change out when it is
    // destroyed at the end of this statement.
    QSettings(m_dir.path() + "/user.conf", QSettings::IniFormat).setValue("Options/Language", "German");
    m_window = makeWindow();
    m_window->show();
    ASSERT_TRUE(openLangs());
    EXPECT_TRUE(waitUntil([this] { return ticked(m_window->AudioMenu()) == "Deutsch"; }));
    // Subtitles stay as the disc has them until the user picks a language for them.
    EXPECT_EQ(ticked(m_window->SubtitlesMenu()), "English");
    EXPECT_EQ(m_window->AudioMenu()->title(), "Ton");
    EXPECT_EQ(m_window->SubtitlesMenu()->title(), "Untertitel");
    EXPECT_EQ(entries(m_window->SubtitlesMenu()).constFirst(), "Aus");
    EXPECT_EQ(entries(m_window->AngleMenu()), (QStringList { "Blickwinkel 1", "Blickwinkel 2" }));
    // Picking a track by the program's language must not be stored as if the user had chosen it;
    // otherwise a later change of the program's language would no longer decide.
    EXPECT_EQ(stored("Options/AudioLanguage").toString(), "") << "nothing was chosen";
}
}
