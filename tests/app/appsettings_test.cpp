/*
 * Checks how settings are put together from a user file, a machine-wide file and built-in
 * defaults, and what a save writes back. The tests plant raw values in either INI file, load
 * through a new store and compare the result; some then save and read the user file directly.
 * Values that are malformed or out of range are planted on purpose, to pin down which fallback or
 * bound applies. Each test has its own temporary directory, so none sees another's files.
 */
#include "appsettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace
{
class SettingsStoreTest : public ::testing::Test
{
protected:
    QString userFile() const { return m_dir.path() + "/user/Stillmark.conf"; }
    QString machineFile() const { return m_dir.path() + "/machine/Stillmark.conf"; }
    QString pictures() const { return m_dir.path() + "/home/Pictures"; }
    // Each call builds a new store, so what a test saves and then loads has to pass through the
    // files rather than through a store object's memory.
    SettingsStore store() const { return SettingsStore(userFile(), machineFile(), pictures()); }

    void writeUser(const QString &name, const QVariant &value) const
    {
        // The settings object is local so that its destructor writes the value out before a store
        // reads the file.
        QSettings s(userFile(), QSettings::IniFormat);
        s.setValue("Options/" + name, value);
    }
    void writeMachine(const QString &name, const QVariant &value) const
    {
        QSettings s(machineFile(), QSettings::IniFormat);
        s.setValue("Options/" + name, value);
    }
    // Reads the user file without going through the store, to show the text that was really
    // written.
    QString storedText(const QString &name) const
    {
        QSettings s(userFile(), QSettings::IniFormat);
        return s.value("Options/" + name).toString();
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, FirstStartWithNoStoresGivesTheDefaultsAndCreatesTheOutputFolder)
{
    const AppSettings s = store().load();
    // The trailing slash is part of what is expected: both defaultOutputFolder() and Path must
    // carry it.
    const QString folder = pictures() + "/Stillmark/";
    EXPECT_EQ(store().defaultOutputFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(s.Language, "English");
    EXPECT_TRUE(s.FirstStart);
    EXPECT_TRUE(s.SaveMode);
    EXPECT_EQ(s.Extension, "jpg");
    EXPECT_EQ(s.ExtenInd, 1);
    EXPECT_EQ(s.Path, folder);
    EXPECT_EQ(s.SaveName, "snapshot");
    EXPECT_FALSE(s.NeedEdit);
    EXPECT_FALSE(s.FlipVert);
    EXPECT_FALSE(s.FlipHor);
    EXPECT_EQ(s.Geometry, 0);
    EXPECT_TRUE(s.RecordSource) << "a still records its source unless the user says no";
    EXPECT_FALSE(s.UseSkin);
    EXPECT_TRUE(s.ShowDiscAspect) << "a new user sees the disc's shape";
    EXPECT_FALSE(s.Deinterlace);
    EXPECT_TRUE(s.Subtitles);
    EXPECT_EQ(s.AudioLanguage, "");
    EXPECT_EQ(s.SubtitleLanguage, "");
    EXPECT_EQ(s.FramesNumb, 10);
    EXPECT_EQ(s.FramesPerSec, 25);
    EXPECT_EQ(s.PreviewWidth, 300);
    EXPECT_EQ(s.PreviewHeight, 300);
}

// The values of the Options section and the three View switches.
TEST_F(SettingsStoreTest, SaveWritesEveryValueAndTheyReadBack)
{
    AppSettings s = store().load();
    s.FirstStart = false;
    s.SaveMode = false;
    s.Extension = "png";
    s.ExtenInd = 5;
    s.Path = "/tmp/shots/";
    // An empty name is a choice of its own and must come back empty, not as the default
    // "snapshot".
    s.SaveName = "";
    s.FlipHor = true;
    s.Geometry = 2;
    s.RecordSource = false;
    s.FramesNumb = 7;
    s.ShowDiscAspect = false;
    s.Deinterlace = true;
    s.Subtitles = false;
    s.AudioLanguage = "de";
    s.SubtitleLanguage = "fr";
    store().save(s);

    QSettings raw(userFile(), QSettings::IniFormat);
    raw.beginGroup("Options");
    // The whole set of options is written, including those the test left alone. An option added to
    // or removed from the stored set changes this count.
    EXPECT_EQ(raw.childKeys().size(), 23);
    // Switches are stored as "0" and "1", not as "false" and "true".
    EXPECT_EQ(raw.value("FirstStart").toString(), "0");
    EXPECT_EQ(raw.value("RecordSource").toString(), "0");
    EXPECT_EQ(raw.value("FlipHor").toString(), "1");
    raw.endGroup();

    const AppSettings back = store().load();
    EXPECT_FALSE(back.FirstStart);
    EXPECT_FALSE(back.SaveMode);
    EXPECT_EQ(back.Extension, "png");
    EXPECT_EQ(back.ExtenInd, 5);
    EXPECT_EQ(back.Path, "/tmp/shots/");
    EXPECT_EQ(back.SaveName, "");
    EXPECT_TRUE(back.FlipHor);
    EXPECT_EQ(back.Geometry, 2);
    EXPECT_FALSE(back.RecordSource);
    EXPECT_EQ(back.FramesNumb, 7);
    EXPECT_FALSE(back.ShowDiscAspect) << "a stored choice is kept over the new user's default";
    EXPECT_TRUE(back.Deinterlace);
    EXPECT_FALSE(back.Subtitles);
    EXPECT_EQ(back.AudioLanguage, "de");
    EXPECT_EQ(back.SubtitleLanguage, "fr");
}

// Follows the order of precedence: with no user value the machine's German applies, and saving
// copies it into the user file. A user value of Russian then wins although the machine file still
// says German.
TEST_F(SettingsStoreTest, MachineWideLanguageIsTheDefaultAndIsWrittenToTheUserStore)
{
    writeMachine("Language", "German");
    const AppSettings s = store().load();
    EXPECT_EQ(s.Language, "German");
    store().save(s);
    EXPECT_EQ(storedText("Language"), "German");

    writeUser("Language", "Russian");
    EXPECT_EQ(store().load().Language, "Russian");
}

TEST_F(SettingsStoreTest, IntegersStoredAsTextReadByTheirDecimalValue)
{
    writeUser("FramesNumb", "12");
    // Text that is no number gives the option's default: 0 for Geometry here, 10 for FramesNumb
    // further down.
    writeUser("Geometry", "abc");
    writeUser("NeedEdit", "1");
    const AppSettings s = store().load();
    EXPECT_EQ(s.FramesNumb, 12);
    EXPECT_EQ(s.Geometry, 0);
    EXPECT_TRUE(s.NeedEdit);
    store().save(s);
    EXPECT_EQ(storedText("FramesNumb"), "12");

    writeUser("FramesNumb", "abc");
    EXPECT_EQ(store().load().FramesNumb, 10);
}

TEST_F(SettingsStoreTest, HandEditedValuesAreBroughtIntoTheirControlsBounds)
{
    // Values outside the range move to the nearest bound instead of falling back to the default: 0
    // and -5 become 1, 1000000 becomes 99999, and 40 becomes 19, the position of the last file
    // type.
    writeUser("FramesPerSec", 0);
    writeUser("PreviewWidth", -5);
    writeUser("PreviewHeight", 1000000);
    writeUser("ExtenInd", 40);
    const AppSettings s = store().load();
    EXPECT_EQ(s.FramesPerSec, 1);
    EXPECT_EQ(s.PreviewWidth, 1);
    EXPECT_EQ(s.PreviewHeight, 99999);
    EXPECT_EQ(s.ExtenInd, 19);
}

// A name holding a path separator or consisting of dots is refused in both files. With only the
// user's value bad the machine's German applies; with both bad the built-in English does.
TEST_F(SettingsStoreTest, ALanguageThatIsNotABareNameCountsAsMissing)
{
    for (const QString bad : { "../etc/passwd", "sub/German", "..", "a\\b" }) {
        // Set again in each round, because the round before left a bad value in the machine file.
        writeMachine("Language", "German");
        writeUser("Language", bad);
        EXPECT_EQ(store().load().Language, "German") << bad.toStdString();
        writeMachine("Language", bad);
        EXPECT_EQ(store().load().Language, "English") << bad.toStdString();
    }
}

// Only two lower-case letters are accepted. Upper case, three letters, one letter, a digit or a
// list gives the empty default, while "ru" is kept.
TEST_F(SettingsStoreTest, AStreamLanguageThatIsNoTwoLetterCodeCountsAsMissing)
{
    for (const QString bad : { "DE", "deu", "d", "d1", "de,fr" }) {
        writeUser("AudioLanguage", bad);
        writeUser("SubtitleLanguage", bad);
        const AppSettings s = store().load();
        EXPECT_EQ(s.AudioLanguage, "") << bad.toStdString();
        EXPECT_EQ(s.SubtitleLanguage, "") << bad.toStdString();
    }
    writeUser("AudioLanguage", "ru");
    EXPECT_EQ(store().load().AudioLanguage, "ru");
}

// A stored Path is used as it is, yet loading still creates the default folder.
TEST_F(SettingsStoreTest, DefaultOutputFolderIsCreatedEvenWhenPathPointsElsewhere)
{
    writeUser("Path", m_dir.path() + "/elsewhere/");
    const AppSettings s = store().load();
    EXPECT_EQ(s.Path, m_dir.path() + "/elsewhere/");
    EXPECT_TRUE(QFileInfo(pictures() + "/Stillmark").isDir());
}

TEST_F(SettingsStoreTest, AnUncreatableOutputFolderDoesNotStopLoading)
{
    // A plain file takes the place of the "home" directory, so no folder can be created below it.
    // Loading must still return the default path, though nothing exists there.
    QFile blocker(m_dir.path() + "/home");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppSettings s = store().load();
    EXPECT_FALSE(QFileInfo(pictures() + "/Stillmark").exists());
    EXPECT_EQ(s.Path, pictures() + "/Stillmark/");
}

TEST(PathSeparatorTest, TrailingSlashIsAddedOnlyWhenMissing)
{
    // An empty path stays empty; adding a slash would turn it into the root directory.
    EXPECT_EQ(withTrailingSeparator(""), "");
    EXPECT_EQ(withTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(withTrailingSeparator("/a/"), "/a/");
}
}
