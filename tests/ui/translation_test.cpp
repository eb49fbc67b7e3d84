/*
 * Checks that dialogs are translated correctly by running the real translator over real dialog
 * objects. One fixture writes a small language file of its own, which fixes the expected texts;
 * the other runs each test once per shipped language and takes most expected texts from the
 * translator itself. In both, SetUp must load a language file before a test wraps a dialog with
 * reflectWindow and hands it to TranslateForm. The tests then find child widgets by object name
 * and check their texts, sizes, places and link targets.
 */
#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "formabout.h"
#include "formhelp.h"
#include "formrecom.h"
#include "langchanger.h"
#include "qtreflection.h"

namespace
{

using stillmark::i18n::reflectWindow;
using stillmark::i18n::TLangChanger;

// The dialogs go through the real translator the way the main window opens them: created and
// filled first, translated afterwards.
class DialogTranslationTest : public ::testing::Test
{
protected:
    // A failed ASSERT here also keeps googletest from running the test body, so no test goes on
    // without its language file.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The sections differ in their keys: a caption's own text, a component with its property,
        // and the same with the window's name in front.
        const QString text = QStringLiteral("[LngCaptions]\r\n"
                                            "How to use=Bedienung\r\n"
                                            "[LngControls]\r\n"
                                            "OKButton.Caption=Schliessen\r\n"
                                            "[Translations]\r\n"
                                            "FormAbout.Caption=Info\r\n"
                                            "FormAbout.Label3.Caption=Fassung :\r\n"
                                            "FormAbout.Label7.Caption=Startseite\r\n"
                                            "FormRecom.LabelKLite1.Caption=Paket mit der Bibliothek\r\n");
        const QString path = m_folder.filePath(QStringLiteral("German.lng"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is written as UTF-16 little endian with a byte order mark.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        file.write(encoder.encode(text));
        // Closing flushes the buffered bytes to disk before the translator is given the path.
        file.close();
        m_lang.SetLangFile(path);
    }

    // Each test gets a new fixture and so a new folder. Being declared first, the folder is
    // removed only after the translator is gone.
    QTemporaryDir m_folder;
    TLangChanger m_lang;
};

// Covers the three kinds of keys from SetUp. The object names are part of what is tested: renaming
// a child widget breaks its translation as well as the lookup here.
TEST_F(DialogTranslationTest, WindowAndComponentNamesReachTheTranslator)
{
    TFormHelp help(QStringLiteral("English"), LinkSettings());
    TFormAbout about(QStringLiteral("1.0.0.0"), LinkSettings());
    m_lang.TranslateForm(reflectWindow(&help));
    m_lang.TranslateForm(reflectWindow(&about));

    EXPECT_EQ(help.findChild<QGroupBox *>(QStringLiteral("GroupBoxUse"))->title(), QStringLiteral("Bedienung"));
    EXPECT_EQ(help.findChild<QPushButton *>(QStringLiteral("OKButton"))->text(), QStringLiteral("Schliessen"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("Fassung :"));
    // The version label has no entry in the file, so the number passed to the constructor must
    // come through untouched.
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("1.0.0.0"));
}

TEST_F(DialogTranslationTest, ATranslatedLinkKeepsItsAddressAndFitsItsNewText)
{
    const LinkSettings links;
    TFormAbout about(QStringLiteral("1.0.0.0"), links);
    TFormRecom recom(links, false);
    QList<QUrl> opened;
    // Notes the addresses in click order, so the test can compare them without starting a browser.
    const UrlOpener record = [&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    about.setUrlOpener(record);
    recom.setUrlOpener(record);
    m_lang.TranslateForm(reflectWindow(&about));
    m_lang.TranslateForm(reflectWindow(&recom));
    // The dialogs are shown after translation, so the sizes checked and the points clicked belong
    // to the new texts.
    about.show();
    recom.show();

    auto *home = about.findChild<QLabel *>(QStringLiteral("Label7"));
    auto *pack = recom.findChild<QLabel *>(QStringLiteral("LabelKLite1"));
    EXPECT_EQ(home->text(), QStringLiteral("Startseite"));
    // A label still sized for its old caption would differ from the size hint of the new one.
    EXPECT_EQ(pack->width(), pack->sizeHint().width());
    QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
    QTest::mouseClick(pack, Qt::LeftButton, {}, pack->rect().center());

    // Comparing whole lists also checks the order and that each click opened exactly one address.
    EXPECT_EQ(
        opened, (QList<QUrl> { homePageUrl(links, QStringLiteral("1.0.0.0")), QUrl(links.decryptionPackagePage) }));
}

struct ShippedLanguage
{
    // Serves as the stem of the .lng file, as the language passed to the help and as the test's
    // suffix, so it may hold only letters, digits and underscores.
    const char *name;
    // How the language's keyboards, and the window's menu through Qt's own translation, name Ctrl+C.
    const char *copyKey;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failure messages then show the language's name instead of raw bytes.
void PrintTo(const ShippedLanguage &language, std::ostream *out)
{
    *out << language.name;
}

// The dialogs in the shipped languages, through the translator as the main window opens them.
class ShippedLanguageTest : public ::testing::TestWithParam<ShippedLanguage>
{
protected:
    // The translator works on a copy in the temporary folder, so the file in the binary folder is
    // not touched. The macro must be a string literal, as it is joined with the slash at compile
    // time.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString file = language() + QStringLiteral(".lng");
        ASSERT_TRUE(QFile::copy(QStringLiteral(STILLMARK_BIN_DIR "/") + file, m_folder.filePath(file)))
            << file.toStdString();
        m_lang.SetLangFile(m_folder.filePath(file));
    }

    static QString language() { return QString::fromLatin1(GetParam().name); }
    // Expected texts come from the same language file as the dialogs' captions, so rewording a
    // translation does not break the tests.
    QString translated(const char *text) const { return m_lang.TranslateMessage(QString::fromUtf8(text)); }
    void open(QDialog &dialog)
    {
        m_lang.TranslateForm(reflectWindow(&dialog));
        dialog.show();
    }

    QTemporaryDir m_folder;
    TLangChanger m_lang;
};

// A caption in any of the languages' quotation marks; a left-to-right mark may keep "<<" from
// being mirrored in right-to-left text.
QString quotedPattern(const QString &caption)
{
    // The caption is escaped because "." would otherwise match any character. The opening and
    // closing marks are not matched as a pair: „Play“, «Play» and "Play" all fit.
    return QStringLiteral("[\"„«]\\x{200E}?") + QRegularExpression::escape(caption)
        + QStringLiteral("\\x{200E}?[\"“»]");
}

// The help is checked as its constructor builds it for the language, with no TranslateForm call.
// Its texts must therefore agree on their own with the captions in the language file.
TEST_P(ShippedLanguageTest, TheHelpNamesTheButtonsAndHotKeysAsTheWindowShowsThem)
{
    const TFormHelp help(language(), LinkSettings());
    const QStringList lines = help.lines();
    const QString text = lines.join(u'\n');
    for (const char *button : { "Disc", "Play", "Snapshot" })
        EXPECT_TRUE(text.contains(QRegularExpression(quotedPattern(translated(button)))))
            << button << " as " << translated(button).toStdString();
    for (const char *search : { "<<", ">>" })
        EXPECT_TRUE(text.contains(QRegularExpression(quotedPattern(QString::fromLatin1(search))))) << search;
    // A quoted "<<" does not match here, because a second "<" follows where the closing mark must
    // be. Only a single quoted "<" fails the test.
    EXPECT_FALSE(text.contains(QRegularExpression(quotedPattern(QStringLiteral("<")))));

    // Each hot key of the Control menu: a line that starts with the item's caption and names its key.
    const std::pair<const char *, QString> hotKeys[] = {
        { "Next frame", quotedPattern(QStringLiteral(".")) },
        { "Previous frame", quotedPattern(QStringLiteral(",")) },
        { "Copy snapshot", QRegularExpression::escape(QString::fromLatin1(GetParam().copyKey)) },
    };
    // Caption and key must be in the same line. The full stop and comma are searched with their
    // quotation marks, since bare ones occur in ordinary sentences; in Ctrl+C the plus sign is
    // escaped, or it would act as a repeat.
    for (const auto &[item, key] : hotKeys) {
        const QString caption = translated(item);
        const QRegularExpression keyName(key);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
            [&](const QString &line) { return line.startsWith(caption) && line.contains(keyName); }))
            << item << " as " << caption.toStdString();
    }
}

TEST_P(ShippedLanguageTest, RecommendationsFitTheirCodecRowAndReadInTheLanguagesDirection)
{
    TFormRecom recom { LinkSettings(), false };
    open(recom);
    // Arabic is the only right-to-left language in the list below; another one would have to be
    // added here.
    const bool rightToLeft = language() == QStringLiteral("Arabic");
    EXPECT_EQ(recom.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    const auto *group = recom.findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
    auto *orLabel = recom.findChild<QLabel *>(QStringLiteral("Label2"));
    EXPECT_EQ(orLabel->text(), translated("or"));
    // A label narrower than its text would cut it off.
    EXPECT_GE(orLabel->width(), orLabel->fontMetrics().horizontalAdvance(orLabel->text()));

    // In reading order inside their group, each text at least a blank from the one before it.
    const QLabel *row[] = { recom.findChild<QLabel *>(QStringLiteral("LabelKLite1")), orLabel,
        recom.findChild<QLabel *>(QStringLiteral("LabelKLiteMega")) };
    const int blank = orLabel->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // Measures the text rather than the label, which may be wider. For a label at x 100, 80 wide,
    // with a text of 50, the text covers 100 to 149 from left to right and 130 to 179 from right
    // to left.
    const auto textOf = [rightToLeft](const QLabel *label) {
        // A label's text starts at the side its window reads from.
        const QRect box = label->geometry();
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        return rightToLeft ? QRect(box.right() + 1 - width, box.top(), width, box.height())
                           : QRect(box.left(), box.top(), width, box.height());
    };
    for (std::size_t i = 0; i < std::size(row); ++i) {
        const QRect place = row[i]->geometry();
        EXPECT_GE(place.left(), 0) << i;
        EXPECT_LT(place.right(), group->width()) << i;
        if (i > 0) {
            const QRect text = textOf(row[i]);
            const QRect before = textOf(row[i - 1]);
            // QRect::right() is the last pixel inside, hence the strict comparison. If the text
            // before ends at 149 and a blank is 4 wide, the next may start at 154, leaving pixels
            // 150 to 153 free.
            EXPECT_TRUE(rightToLeft ? text.right() + blank < before.left() : text.left() > before.right() + blank) << i;
        }
    }
    // The first link keeps its designed margin from the side the language reads from, and the
    // OK button its designed place, mirrored.
    const QRect first = row[0]->geometry();
    // In the mirrored case this counts the free pixels to the right of the label: in a group 400
    // wide, a label whose last pixel is 375 leaves 24.
    EXPECT_EQ(rightToLeft ? group->width() - 1 - first.right() : first.left(), 24);
    // Mirroring turns x into form width less x less button width, here 191.
    EXPECT_EQ(recom.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->x(), rightToLeft ? 462 - 190 - 81 : 190);
    EXPECT_EQ(recom.findChild<QLabel *>(QStringLiteral("LabelSee"))->text(),
        translated("You can find this dialog: Help | Recommendations"));
}

// The last argument names each run after its language, so the names must be unique. A new language
// needs its .lng file in the binary folder and its own name for the copy key.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageTest,
    ::testing::Values(ShippedLanguage { "English", "Ctrl+C" }, ShippedLanguage { "German", "Strg+C" },
        ShippedLanguage { "Russian", "Ctrl+C" }, ShippedLanguage { "Arabic", "Ctrl+C" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
