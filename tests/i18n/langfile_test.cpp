/*
 * Feeds language texts, encoded in memory, through the parser, the writer and the normaliser, and
 * compares the results with exact expectations. Two tables drive the parameterised tests for
 * lookup and normalising; the separate tests cover the byte-order mark, key listing and writing.
 * Nearly every text passes through encodeUtf16Le first, so a fault there would show up in almost
 * all of these tests.
 */
#include "langfile.h"

#include <optional>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace
{

using stillmark::i18n::encodeUtf16Le;
using stillmark::i18n::LangFile;
using stillmark::i18n::normaliseLanguageText;

// One lookup with its answer. std::nullopt means that nothing may be found, which differs from an
// empty string: "Play=" is found and holds "".
struct LookupCase
{
    const char *what;
    QString text;
    QString section;
    QString key;
    std::optional<QString> expected;
};

class LangFileLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(LangFileLookup, FindsTheValueAFileGivesAKey)
{
    const LookupCase &c = GetParam();
    const LangFile file = LangFile::parse(encodeUtf16Le(c.text));
    EXPECT_EQ(file.value(c.section, c.key), c.expected) << c.what;
}

// Reads the literal as UTF-8, so the rows with umlauts need this source to be stored and compiled
// as UTF-8.
const QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// In the row for a section given twice, [A], [B] and [a] follow each other; asking for A reaches
// only [a], so Old is gone although it was parsed under the first head. The semicolon row asks for
// ";Play" to show that the line is not kept as a key under its literal text either. Trimming takes
// control characters as well as blanks, as the \x01 after "W x" shows.
INSTANTIATE_TEST_SUITE_P(Format, LangFileLookup,
    ::testing::Values(LookupCase { "plain entry", s("[A]\r\nPlay=Wiedergabe\r\n"), s("A"), s("Play"), s("Wiedergabe") },
        LookupCase { "section and key without regard to case", s("[lngcaptions]\r\nplay=W\r\n"), s("LngCaptions"),
            s("PLAY"), s("W") },
        LookupCase { "case folding beyond ASCII", s("[A]\r\nÜber=About\r\n"), s("A"), s("über"), s("About") },
        LookupCase { "last occurrence of a key wins", s("[A]\r\nPlay=1\r\nplay=2\r\n"), s("A"), s("Play"), s("2") },
        LookupCase { "a section given twice is seen only as its last",
            s("[A]\r\nOld=1\r\n[B]\r\nx=y\r\n[a]\r\nNew=2\r\n"), s("A"), s("Old"), std::nullopt },
        LookupCase {
            "entries under the last head count", s("[A]\r\nOld=1\r\n[a]\r\nNew=2\r\n"), s("A"), s("New"), s("2") },
        LookupCase { "semicolon line is ignored", s("[A]\r\n;Play=1\r\n"), s("A"), s(";Play"), std::nullopt },
        LookupCase {
            "lines before the first section are ignored", s("Play=1\r\n[A]\r\n"), s("A"), s("Play"), std::nullopt },
        LookupCase { "blanks around key and value are trimmed", s("[ A ]\r\n\t Play \t=  W x \x01\r\n"), s("A"),
            s("Play"), s("W x") },
        LookupCase { "value runs past further equal signs", s("[A]\r\na=b=c\r\n"), s("A"), s("a"), s("b=c") },
        LookupCase { "a lone CR ends a line", s("[A]\ra=1\rb=2"), s("A"), s("b"), s("2") },
        LookupCase { "a lone LF ends a line", s("[A]\na=1\nb=2\n"), s("A"), s("a"), s("1") },
        LookupCase { "empty value is a value", s("[A]\r\nPlay=\r\n"), s("A"), s("Play"), s("") },
        LookupCase { "a line without equal sign is no key", s("[A]\r\nHello\r\n"), s("A"), s("Hello"), std::nullopt },
        LookupCase { "an empty key cannot be read back", s("[A]\r\n=x\r\n"), s("A"), s(""), std::nullopt },
        LookupCase { "escapes stay as written", s("[A]\r\na{\\n}b=c{\\n}d\r\n"), s("A"), s("a{\\n}b"), s("c{\\n}d") },
        LookupCase { "missing section", s("[A]\r\na=1\r\n"), s("B"), s("a"), std::nullopt }));

TEST(LangFile, ReadsUtf16WithOrWithoutByteOrderMark)
{
    QByteArray withMark = encodeUtf16Le(s("[A]\r\nk=Größe\r\n"));
    // The encoder puts a two-byte mark in front; cutting it off leaves the same code units.
    QByteArray withoutMark = withMark.mid(2);
    EXPECT_EQ(LangFile::parse(withMark).value(s("A"), s("k")), s("Größe"));
    EXPECT_EQ(LangFile::parse(withoutMark).value(s("A"), s("k")), s("Größe"));
    // A trailing odd byte cannot form a code unit and is dropped.
    withMark.append('x');
    EXPECT_EQ(LangFile::parse(withMark).value(s("A"), s("k")), s("Größe"));
}

TEST(LangFile, ListsKeysInFileOrderWithRepeatsAndWithoutKeylessLines)
{
    const LangFile file
        = LangFile::parse(encodeUtf16Le(s("[Help]\r\nLine one\r\n{ENTER}=\r\nb=1\r\n{ENTER}=\r\nA=2\r\n")));
    // Both {ENTER} entries must appear, although a lookup by value would see just the last one.
    EXPECT_EQ(file.keys(s("help")), (QStringList { s("{ENTER}"), s("b"), s("{ENTER}"), s("A") }));
    EXPECT_TRUE(file.keys(s("none")).isEmpty());
}

TEST(LangFile, WritesSectionsWithoutCommentsAndBlanksAroundEqualSigns)
{
    LangFile file = LangFile::parse(encodeUtf16Le(
        s("junk\r\n[LngCaptions]\r\n; note\r\n OK = Gut \r\n\r\nkeyless\r\n[Translations]\r\nA.Caption=1\r\n")));
    // The key is matched without regard to case, but the line takes the new spelling:
    // "A.Caption=1" becomes "a.caption=2".
    file.setValue(s("translations"), s("a.caption"), s("2"));
    // An unknown key goes to the end of its section, and an unknown section, as in the next call,
    // to the end of the file.
    file.setValue(s("Translations"), s("B.Caption"), s("3"));
    file.setValue(s("LngControls"), s("Font.Size"), s("9"));

    const QString expected = s("[LngCaptions]\r\nOK=Gut\r\nkeyless\r\n\r\n"
                               "[Translations]\r\na.caption=2\r\nB.Caption=3\r\n\r\n"
                               "[LngControls]\r\nFont.Size=9\r\n\r\n");
    EXPECT_EQ(file.serialise(), encodeUtf16Le(expected));
    // Written output must survive another parse and write byte for byte, or each save would alter
    // the file further.
    const LangFile again = LangFile::parse(file.serialise());
    EXPECT_EQ(again.serialise(), file.serialise());
    EXPECT_EQ(again.value(s("Translations"), s("A.CAPTION")), s("2"));
}

TEST(LangFile, ReplacesTheLastOccurrenceOfARepeatedKey)
{
    LangFile file = LangFile::parse(encodeUtf16Le(s("[A]\r\nk=1\r\nx=0\r\nK=2\r\n")));
    file.setValue(s("A"), s("k"), s("3"));
    // The first k=1 stays and the third entry changes. Lookups take the last occurrence, so
    // replacing the first would leave the old value in force.
    EXPECT_EQ(file.serialise(), encodeUtf16Le(s("[A]\r\nk=1\r\nx=0\r\nk=3\r\n\r\n")));
}

struct NormaliseCase
{
    const char *what;
    QByteArray input;
    QString expected;
    // Counts lines that gained an equal sign, not lines that merely lost blanks: " [H] " is
    // trimmed to "[H]" and still counts as 0.
    int changed;
};

class Normalise : public ::testing::TestWithParam<NormaliseCase>
{
};

TEST_P(Normalise, TurnsKeylessLinesIntoKeys)
{
    const NormaliseCase &c = GetParam();
    const auto result = normaliseLanguageText(c.input);
    EXPECT_EQ(result.changedLines, c.changed) << c.what;
    // Compares whole files, so the result must be UTF-16 LE with a mark and CR LF line ends,
    // whatever the input used.
    EXPECT_EQ(result.bytes, encodeUtf16Le(c.expected)) << c.what;
}

// Builds big-endian input with its mark, high byte first: "H" (U+0048) becomes 00 48.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() >> 8));
        bytes.append(char(ch.unicode() & 0xFF));
    }
    return bytes;
}

// Unlike the parser, the normaliser gives semicolon lines an equal sign, and it leaves "x]" alone
// although no bracket opens it. A last line without a line end gains one. The UTF-8 literal is
// split before "e" because \x9F would otherwise swallow that letter as a further hex digit.
INSTANTIATE_TEST_SUITE_P(Encodings, Normalise,
    ::testing::Values(
        NormaliseCase { "UTF-16 LE", encodeUtf16Le(s("[Help]\r\nHello\r\n")), s("[Help]\r\nHello=\r\n"), 1 },
        NormaliseCase {
            "trimmed before the equal sign", encodeUtf16Le(s("[H]\r\n  Hello \t\r\n")), s("[H]\r\nHello=\r\n"), 1 },
        NormaliseCase { "lines with an equal sign stay untouched", encodeUtf16Le(s("[H]\r\n  a = b  \r\n")),
            s("[H]\r\n  a = b  \r\n"), 0 },
        NormaliseCase {
            "heads and empty lines are no keys", encodeUtf16Le(s(" [H] \r\n \r\nx]\r\n")), s("[H]\r\n\r\nx]\r\n"), 0 },
        NormaliseCase {
            "comment lines gain an equal sign too", encodeUtf16Le(s("[H]\r\n; note\r\n")), s("[H]\r\n; note=\r\n"), 1 },
        NormaliseCase { "UTF-8 with mark",
            QByteArray("\xEF\xBB\xBF[H]\nGr\xC3\xBC\xC3\x9F"
                       "e\n"),
            s("[H]\r\nGrüße=\r\n"), 1 },
        NormaliseCase { "UTF-16 BE", utf16be(s("[H]\rHallo")), s("[H]\r\nHallo=\r\n"), 1 },
        NormaliseCase { "no mark is read in the locale's encoding", QByteArray("[H]\nWelt"), s("[H]\r\nWelt=\r\n"), 1 },
        NormaliseCase { "empty file", QByteArray(), s(""), 0 }));

} // namespace
