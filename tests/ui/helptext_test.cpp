/*
 * Checks how the help text is chosen, decoded and split into lines. A language name leads to a
 * file name, the file in the given folder is decoded by its byte order mark, and the built-in
 * English text stands in whenever no usable file is found. The lower-level steps are tested on
 * byte strings in memory, the choice of source on files in a temporary folder. The shipped
 * translations are then compared line by line with the built-in text, so a change to that text
 * must be carried into each of them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "helptext.h"

namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when the local QFile is destroyed, so its content is complete
    // once the helper returns.
    file.write(bytes);
}

QByteArray encode(QStringConverter::Encoding encoding, const QString &text)
{
    // Without the WriteBom flag the encoder would leave the mark out, and the decoder would have
    // nothing to recognise the encoding by.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

TEST(HelpTextTest, OnlyThreeExactLanguageNamesHaveAHelpFile)
{
    EXPECT_EQ(helpFileName(QStringLiteral("Russian")), QStringLiteral("russian_help.txt"));
    EXPECT_EQ(helpFileName(QStringLiteral("German")), QStringLiteral("german_help.txt"));
    EXPECT_EQ(helpFileName(QStringLiteral("Arabic")), QStringLiteral("arabic_help.txt"));
    // The match is exact: a different case or a trailing space is enough to get no file name.
    for (const char *language : { "russian", "GERMAN", "English", "Native", "", "Arabic " })
        EXPECT_TRUE(helpFileName(QString::fromLatin1(language)).isEmpty()) << language;
}

TEST(HelpTextTest, ByteOrderMarkChoosesTheEncodingAndIsDropped)
{
    // The sample mixes Cyrillic, Latin and Arabic letters and both CR LF and LF breaks, so a wrong
    // byte order or a mark left in the first line changes the result.
    const QString text = QStringLiteral("Привет, Grüße\r\nمرحبا\n");
    const QStringList expected { QStringLiteral("Привет, Grüße"), QStringLiteral("مرحبا") };
    for (QStringConverter::Encoding encoding :
        { QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE })
        EXPECT_EQ(decodeHelpText(encode(encoding, text)), expected) << int(encoding);
}

TEST(HelpTextTest, TextWithoutMarkIsReadInTheLocaleEncoding)
{
    // The tests run under a UTF-8 locale.
    EXPECT_EQ(decodeHelpText(QStringLiteral("Grüße").toUtf8()), QStringList { QStringLiteral("Grüße") });
}

TEST(HelpTextTest, EveryKindOfLineBreakEndsALineAndAFinalBreakAddsNoLine)
{
    // CR LF counts as one break. Taken as two it would give an extra empty line between "a" and
    // "b".
    EXPECT_EQ(decodeHelpText("a\r\nb\rc\nd"), (QStringList { "a", "b", "c", "d" }));
    // Only the break at the very end adds no line. The empty line in the middle is text and stays.
    EXPECT_EQ(decodeHelpText("a\n\nb\r\n"), (QStringList { "a", "", "b" }));
    // A lone break ends one empty line, while empty input, or a mark with nothing behind it, has
    // no lines at all.
    EXPECT_EQ(decodeHelpText("\n"), QStringList { "" });
    EXPECT_TRUE(decodeHelpText("").isEmpty());
    EXPECT_TRUE(decodeHelpText("\xEF\xBB\xBF").isEmpty());
}

TEST(HelpTextTest, BuiltInTextListsTheHotKeysAndEndsWithTheConfiguredAddresses)
{
    LinkSettings links;
    links.homePage = QStringLiteral("https://www.example.net/");
    links.supportMail = QStringLiteral("desk@example.net");
    const QStringList lines = builtInHelpLines(links);

    const qsizetype hotKeys = lines.indexOf(QStringLiteral("Hot-Keys:"));
    // indexOf() gives -1 when the heading is missing, and the slice below would then start at the
    // wrong place.
    ASSERT_GE(hotKeys, 0);
    // Seven lines are compared: the six hot keys and the empty line that closes the block.
    EXPECT_EQ(lines.mid(hotKeys + 1, 7),
        (QStringList { "Scrolling (left and right) - Left and Right buttons", "Play/Pause - Space button",
            "SnapShot - Enter button", "Next frame - \".\" button", "Previous frame - \",\" button",
            "Copy snapshot to the clipboard - Ctrl+C", "" }));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[lines.size() - 3].startsWith(QStringLiteral("=====")));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList { "https://www.example.net/", "desk@example.net" }));
}

class HelpLinesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    LinkSettings m_links;
};

TEST_F(HelpLinesTest, TheLanguagesFileInTheFolderReplacesTheBuiltInText)
{
    // A hex escape takes in every hex digit that follows it. The "Z" ends this one, but text
    // starting with a letter from A to F would have to be a separate literal.
    writeFile(path(QStringLiteral("german_help.txt")), "\xEF\xBB\xBFZeile eins\r\nZeile zwei\r\n");

    EXPECT_EQ(
        helpLines(QStringLiteral("German"), m_links, m_folder.path()), (QStringList { "Zeile eins", "Zeile zwei" }));
}

TEST_F(HelpLinesTest, AMissingOrUnreadableFileFallsBackToTheBuiltInText)
{
    const QStringList builtIn = builtInHelpLines(m_links);
    EXPECT_EQ(helpLines(QStringLiteral("Russian"), m_links, m_folder.path()), builtIn);

    // A directory with the file's name exists but cannot be read as a file, which gives the
    // unreadable case without touching permissions.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("arabic_help.txt")));
    EXPECT_EQ(helpLines(QStringLiteral("Arabic"), m_links, m_folder.path()), builtIn);

    EXPECT_EQ(helpLines(QStringLiteral("Russian"), m_links, path(QStringLiteral("no such folder"))), builtIn);
}

TEST_F(HelpLinesTest, ALanguageWithoutHelpFileKeepsTheBuiltInTextEvenIfAFileLiesThere)
{
    // Both files really exist, so the built-in text can only come from the language name being
    // refused.
    writeFile(path(QStringLiteral("russian_help.txt")), "russisch");
    writeFile(path(QStringLiteral("english_help.txt")), "english");

    EXPECT_EQ(helpLines(QStringLiteral("russian"), m_links, m_folder.path()), builtInHelpLines(m_links));
    EXPECT_EQ(helpLines(QStringLiteral("English"), m_links, m_folder.path()), builtInHelpLines(m_links));
}

class ShippedHelpFileTest : public ::testing::TestWithParam<const char *>
{
};

// The shipped files are translations line for line: same paragraphs, same hot keys, same
// addresses, and they lie beside the executables where the Help dialog looks.
TEST_P(ShippedHelpFileTest, IsALineForLineTranslationBesideTheExecutables)
{
    const QString name = QString::fromLatin1(GetParam());
    const std::optional<QStringList> shipped = readHelpFile(QStringLiteral(STILLMARK_BIN_DIR "/") + name);
    ASSERT_TRUE(shipped.has_value()) << "not copied beside the executables: " << GetParam();
    // The copy beside the executables must match the one in the source tree, so an outdated copy
    // is caught too.
    EXPECT_EQ(shipped, readHelpFile(QStringLiteral(STILLMARK_SOURCE_DIR "/ui/dialogs/help/") + name));

    const QStringList english = builtInHelpLines(LinkSettings());
    // The loop below reads both lists with one index, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(shipped->size(), english.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
        EXPECT_EQ(shipped->at(i).isEmpty(), english[i].isEmpty()) << "line " << i;
        // Separator lines and addresses must be identical in each language. Any other line that is
        // not empty must differ from the English one, or it counts as untranslated.
        if (english[i].startsWith(QLatin1Char('=')) || english[i].contains(QLatin1Char('@'))
            || english[i].startsWith(QStringLiteral("https:"))) {
            EXPECT_EQ(shipped->at(i), english[i]) << "line " << i;
        } else if (!english[i].isEmpty()) {
            EXPECT_NE(shipped->at(i), english[i]) << "untranslated line " << i;
        }
    }
    // The line is located by its position in the English text, which works because the files match
    // line for line. The key name stays "Enter" in the translations.
    EXPECT_TRUE(
        shipped->at(english.indexOf(QStringLiteral("SnapShot - Enter button"))).contains(QStringLiteral("Enter")));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ShippedHelpFileTest, ::testing::Values("russian_help.txt", "german_help.txt", "arabic_help.txt"));

} // namespace
