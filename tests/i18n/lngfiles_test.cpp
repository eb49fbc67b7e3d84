/*
 * Checks the shipped .lng files as data: their encoding, their sections, the texts they must cover
 * and the windows they address. The files come from STILLMARK_BIN_DIR and the window designs from
 * STILLMARK_SOURCE_DIR, so both must be present when the tests run. One fixture runs for each
 * shipped language, a second for the translations alone, and the closing tests compare the
 * languages with each other. Where TLangChanger selects a file, it gets a copy in a temporary
 * folder, because selecting can rewrite the file.
 */
#include <algorithm>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "langchanger.h"
#include "langfile.h"

// Readable failure messages: QString lives in the global namespace, so must its printer.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

using stillmark::i18n::LangFile;
using stillmark::i18n::normaliseLanguageText;
using stillmark::i18n::TLangChanger;

// Each name is both the file's base name and the suffix of a test name, so it may hold only
// letters, digits and underscores.
const QStringList kShipped { "English", "Russian", "German", "Arabic" };
// A new translation belongs in both lists: this one drives the coverage and comparison tests, the
// one above the format tests.
const QStringList kTranslated { "Russian", "German", "Arabic" };

// Every text a window shows in English and a translation must cover.
const QStringList kRequiredCaptions { // Main window
    "Disc", "Select Disc", "Find frame (left)", "Find frame (right)", "Play", "Speed, %", "Snapshot", "Options", "Menu",
    "Title", "Chapter", "Zoom, %", "Fit", "Control", "Play / Pause", "Stop", "View", "Tools", "Set Position ...",
    "Open Output folder", "How to ...", "Get snapshot from AVI, MPG, MPEG, VOB, WMV video files ...", "Help",
    "How to use ...", "Recommendations ...", "About ...", "Language",
    // Save dialog's file types
    "(JPG) JPEG Bitmap", "(GIF) CompuServe Bitmap", "(TIF) TIFF Bitmap", "(PCX) PaintBrush",
    "(PNG) Portable Network Graphics", "(BMP) Windows & OS/2 Bitmap", "(TGA) Targa Bitmap", "(PXM) Portable PixMap",
    "(PPM) Portable PixMap", "(PGM) Portable GreyMap", "(PBM) Portable Bitmap", "(JP2) JPEG2000",
    "(J2K) JPEG2000 Code Stream", "(WMF) Windows Metafile", "(EMF) Enhanced Windows Metafile", "(PDF) Adobe PDF",
    "(PS) PostScript Level 2", "(WBMP) Wireless Bitmap", "(DCX) Multipage PCX",
    // Set Position, About, Help, Recommendations
    "Hours", "Minutes", "Seconds", "Frames", "OK", "Product Name :", "Version :", "All rights reserved.",
    "Home Page :", "Support :", "How to use",
    "Encrypted DVDs need the decryption library libdvdcss, which is not installed. Install its package, or read the "
    "help on encrypted discs:",
    "The decryption library libdvdcss is installed: encrypted DVDs can be played. Its package, or the help on "
    "encrypted discs:",
    "Encrypted discs", "or", "Restart this program.", "You can find this dialog: Help | Recommendations",
    // Editing dialog and its preview window
    "Flip", "Vertical", "Horizontal", "Color Adjust ...", "Effects ...", "Auto Equalize", "Undo", "Save", "Source",
    "Result", "Cancel"
};

// Looked up in the Messages section, apart from the captions. "Play" stands in both lists because
// it is needed in both sections.
const QStringList kRequiredMessages { "Play", "Pause", "Screenshot is saved to", "As Is", "Open ...",
    "Open a DVD-Video folder or disc image", "DVD-Video", "All files", "No DVD-Video was found at", "the default drive",
    "The Editing dialog could not be opened." };

// Dotted paths: a window and its property, or a window, a component and its property.
const QStringList kRequiredTranslations { "FormSetPosition.Caption", "FormAbout.Caption", "FormHelp.Caption",
    "FormRecom.Caption", "Form_Stillmark.BoxMenu.Items", "FormEdit.Caption", "FormPreviews.Caption" };

// The designed windows, by the name the Translations section addresses them with.
const QList<QPair<QString, QString>> kWindowForms { { "Form_Stillmark", "app/formstillmark.ui" },
    { "FormEdit", "editing/formedit.ui" }, { "FormPreviews", "editing/formpreviews.ui" },
    { "FormSetPosition", "playback/formsetposition.ui" }, { "FormAbout", "ui/dialogs/formabout.ui" },
    { "FormHelp", "ui/dialogs/formhelp.ui" }, { "FormRecom", "ui/dialogs/formrecom.ui" },
    { "FormFindFrame", "framesearch/formfindframe.ui" } };

// Components the main window names in code rather than in its form.
const QStringList kComponentsNamedInCode { "Timer1", "Timer2", "ThreadTimer3", "PopupMenuDisc", "SaveDialog1",
    "SaveDialogPreview", "LangChanger1" };

// The macro is joined to "/" as a literal, so the build must define it as a quoted string.
// "German" gives German.lng in that folder.
QString shippedPath(const QString &language)
{
    return QStringLiteral(STILLMARK_BIN_DIR "/") + language + QStringLiteral(".lng");
}

// A file that cannot be opened looks the same as an empty one, so callers need a check of their
// own for a missing file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Folds case because lookups ignore it, so spelling, order and repeats do not count as differences
// between languages.
QSet<QString> foldedKeys(const LangFile &file, const QString &section)
{
    QSet<QString> keys;
    for (const QString &key : file.keys(section))
        keys.insert(key.toCaseFolded());
    return keys;
}

std::string joined(const QSet<QString> &keys)
{
    QStringList list(keys.begin(), keys.end());
    // A QSet has no fixed order; sorting keeps the failure message the same from run to run.
    list.sort();
    return list.join(QStringLiteral(" | ")).toStdString();
}

// What a form file tells about one window. Names are case-folded in both members, so they must be
// folded before a lookup.
struct FormInfo
{
    QSet<QString> components;
    // Designed items per combo box or list.
    QHash<QString, QStringList> items;
};

// Walks the form's XML once, with openWidgets as a stack whose last entry is the innermost open
// widget or action. A form that cannot be opened gives an empty result rather than an error, so
// callers notice it only when an expected name is absent.
FormInfo readForm(const QString &relativePath)
{
    FormInfo info;
    QFile file(QStringLiteral(STILLMARK_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    QXmlStreamReader xml(&file);
    QStringList openWidgets;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString tag = xml.name().toString();
        if (xml.isStartElement() && (tag == u"widget" || tag == u"action")) {
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            // The set gets the folded name while the stack keeps the original, which is folded
            // later when items are filed under it.
            info.components.insert(name.toCaseFolded());
            openWidgets.append(name);
        } else if (xml.isEndElement() && (tag == u"widget" || tag == u"action")) {
            openWidgets.removeLast();
        } else if (tag == u"item" && !openWidgets.isEmpty()) {
            inItem = xml.isStartElement();
        } else if (xml.isStartElement() && tag == u"string" && inItem) {
            // An empty string element is appended too, so designed blanks keep their place in the
            // list. readElementText also consumes the closing tag.
            info.items[openWidgets.last().toCaseFolded()].append(xml.readElementText());
        }
    }
    return info;
}

class ShippedLanguageFile : public ::testing::TestWithParam<QString>
{
};

TEST_P(ShippedLanguageFile, IsUtf16WithByteOrderMarkAndCrLfLines)
{
    const QByteArray bytes = readBytes(shippedPath(GetParam()));
    // Must stop the test here, since the next lines index the first bytes. Four bytes are the mark
    // and one code unit.
    ASSERT_GE(bytes.size(), 4) << "missing: " << shippedPath(GetParam()).toStdString();
    EXPECT_EQ(uchar(bytes[0]), 0xFF);
    EXPECT_EQ(uchar(bytes[1]), 0xFE);
    ASSERT_EQ(bytes.size() % 2, 0);

    // Skips the two bytes of the mark and converts bytes to code units: a file of 10 bytes gives
    // (10 - 2) / 2 = 4.
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_FALSE(text.contains(QChar(0xFEFF))) << "a second byte-order mark";
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
    // With the next check, equal counts prove that LF and CR occur only as pairs. "a\nb\r\n" has
    // two LFs but one pair and fails.
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
}

TEST_P(ShippedLanguageFile, NeedsNoRewriteWhenTheProgramSelectsIt)
{
    // A line without "=" would make the program rewrite the file beside itself at start-up.
    EXPECT_EQ(normaliseLanguageText(readBytes(shippedPath(GetParam()))).changedLines, 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(GetParam() + QStringLiteral(".lng"));
    // Also catches a missing language file, which the check above would pass as an empty text with
    // no changed lines.
    ASSERT_TRUE(QFile::copy(shippedPath(GetParam()), copy));
    const QByteArray before = readBytes(copy);
    TLangChanger changer;
    changer.SetLangFile(copy);
    // Compared inside EXPECT_TRUE so that a failure prints the short message instead of both
    // files' bytes.
    EXPECT_TRUE(readBytes(copy) == before) << "the translator rewrote the file";
}

TEST_P(ShippedLanguageFile, HoldsTheFourSectionsAndNoEmptyOrKeylessEntry)
{
    const LangFile file = LangFile::load(shippedPath(GetParam()));
    for (const char *name : { "LngCaptions", "LngControls", "Translations", "Messages" })
        EXPECT_NE(file.section(QString::fromLatin1(name)), nullptr) << name;
    // Goes through the raw lines because keys() leaves out those without an equal sign, which are
    // the ones to find here.
    for (const auto &section : file.sections()) {
        for (const auto &line : section.lines) {
            EXPECT_TRUE(line.hasKey) << section.name.toStdString() << ": " << line.key.toStdString();
            EXPECT_FALSE(line.key.isEmpty()) << section.name.toStdString();
            EXPECT_FALSE(line.value.isEmpty()) << section.name.toStdString() << ": " << line.key.toStdString();
        }
    }
}

TEST_P(ShippedLanguageFile, AddressesOnlyExistingWindowsAndComponentsWithWholeLists)
{
    const LangFile file = LangFile::load(shippedPath(GetParam()));
    for (const QString &key : file.keys(QStringLiteral("Translations"))) {
        // "FormAbout.Caption" has two parts and needs only its window to exist;
        // "Form_Stillmark.BoxMenu.Items" has three, so its component and its list are checked as
        // well.
        const QStringList path = key.split(u'.');
        ASSERT_GE(path.size(), 2) << key.toStdString();
        // The main window's caption is the program's title and time, written by code.
        EXPECT_FALSE(path[0] == u"Form_Stillmark" && path[1].compare(u"Caption", Qt::CaseInsensitive) == 0);
        const auto window = std::find_if(kWindowForms.begin(), kWindowForms.end(),
            [&](const auto &w) { return w.first.compare(path[0], Qt::CaseInsensitive) == 0; });
        // Ends the test on an unknown window, because the iterator is dereferenced below.
        ASSERT_NE(window, kWindowForms.end()) << key.toStdString();
        if (path.size() < 3)
            continue;
        const FormInfo form = readForm(window->second);
        const QString component = path[1].toCaseFolded();
        EXPECT_TRUE(form.components.contains(component)) << key.toStdString();
        // Items are split at each comma, so a comma inside a translated item would count as one
        // item more.
        if (path[2].compare(u"Items", Qt::CaseInsensitive) == 0) {
            // A list value with an item too few or too many shifts the meaning of every position.
            const QStringList items = file.value(QStringLiteral("Translations"), key).value_or(QString()).split(u',');
            const QStringList designed = form.items.value(component);
            EXPECT_EQ(items.size(), designed.size()) << key.toStdString();
            // Blank items must stand at the same positions as in the design. The loop stops at the
            // shorter list, so a wrong count is reported above without reading past an end.
            for (qsizetype i = 0; i < items.size() && i < designed.size(); ++i)
                EXPECT_EQ(items[i].trimmed().isEmpty(), designed[i].isEmpty()) << key.toStdString() << " item " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedLanguageFile, ::testing::ValuesIn(kShipped),
    [](const auto &info) { return info.param.toStdString(); });

// A fixture of its own, since parameters are bound per fixture and English is not held to the
// checks for translations.
class TranslatedLanguageFile : public ::testing::TestWithParam<QString>
{
};

TEST_P(TranslatedLanguageFile, CoversEveryWindowTextAndMessage)
{
    // Checks one direction only: further keys are allowed here, and differences between the
    // languages come out in the comparison at the end.
    const LangFile file = LangFile::load(shippedPath(GetParam()));
    for (const QString &caption : kRequiredCaptions)
        EXPECT_TRUE(file.hasKey(QStringLiteral("LngCaptions"), caption)) << caption.toStdString();
    for (const QString &message : kRequiredMessages)
        EXPECT_TRUE(file.hasKey(QStringLiteral("Messages"), message)) << message.toStdString();
    for (const QString &path : kRequiredTranslations)
        EXPECT_TRUE(file.hasKey(QStringLiteral("Translations"), path)) << path.toStdString();
}

// Collects the names from all forms and from code, folded, and looks for caption keys among them.
// The caption "About ..." does not clash with the component "about", as the whole text must match.
TEST_P(TranslatedLanguageFile, NeverRenamesAComponent)
{
    // The caption pass treats a component's name as one more text, so a key equal to a name
    // would rename that component to its translation.
    QSet<QString> names;
    for (const auto &window : kWindowForms)
        names.unite(readForm(window.second).components);
    for (const QString &name : kComponentsNamedInCode)
        names.insert(name.toCaseFolded());
    // Guards against an empty pass: this name is not among those listed in code, so it can only
    // come from a form that was really read.
    ASSERT_TRUE(names.contains(QStringLiteral("about")));

    const LangFile file = LangFile::load(shippedPath(GetParam()));
    for (const QString &key : file.keys(QStringLiteral("LngCaptions")))
        EXPECT_FALSE(names.contains(key.toCaseFolded())) << key.toStdString();
}

TEST_P(TranslatedLanguageFile, KeepsTheTypeCodeInFrontOfEachFileTypeCaption)
{
    // The Options dialog takes the extension from the text between the first parentheses.
    static const QRegularExpression code(QStringLiteral("^\\([A-Z0-9]+\\) "));
    const LangFile file = LangFile::load(shippedPath(GetParam()));
    for (const QString &key : file.keys(QStringLiteral("LngCaptions"))) {
        const QRegularExpressionMatch match = code.match(key);
        if (!match.hasMatch())
            continue;
        const QString value = file.value(QStringLiteral("LngCaptions"), key).value_or(QString());
        EXPECT_TRUE(value.startsWith(match.captured(0))) << key.toStdString();
        // There must be text after the code; the bare code would be no caption.
        EXPECT_GT(value.size(), match.captured(0).size()) << key.toStdString();
    }
}

TEST_P(TranslatedLanguageFile, TranslatesMessagesThroughTheTranslator)
{
    const LangFile file = LangFile::load(shippedPath(GetParam()));
    TLangChanger changer;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(GetParam() + QStringLiteral(".lng"));
    ASSERT_TRUE(QFile::copy(shippedPath(GetParam()), copy));
    changer.SetLangFile(copy);
    for (const QString &message : kRequiredMessages) {
        const QString expected = *file.value(QStringLiteral("Messages"), message);
        EXPECT_EQ(changer.TranslateMessage(message), expected);
        // Blanks around a message must not hinder the lookup and must come back unchanged: " Play
        // " gives the translation with one blank on either side.
        EXPECT_EQ(changer.TranslateMessage(QStringLiteral(" ") + message + QStringLiteral(" ")),
            QStringLiteral(" ") + expected + QStringLiteral(" "));
    }
    // The Play button reads its caption as a message, its designed text as a caption: both
    // must say the same.
    EXPECT_EQ(file.value(QStringLiteral("Messages"), QStringLiteral("Play")),
        file.value(QStringLiteral("LngCaptions"), QStringLiteral("Play")));
    // The loop alone would pass for a file that repeats the English texts, so one message must
    // really differ.
    EXPECT_NE(
        changer.TranslateMessage(QStringLiteral("Screenshot is saved to")), QStringLiteral("Screenshot is saved to"));
}

INSTANTIATE_TEST_SUITE_P(Translations, TranslatedLanguageFile, ::testing::ValuesIn(kTranslated),
    [](const auto &info) { return info.param.toStdString(); });

// Russian serves only as the common yardstick: if each language has the same keys as Russian, they
// all agree with each other. Its comparison with itself always holds.
TEST(ShippedLanguageFiles, TranslateTheSameTextsInEveryLanguage)
{
    const LangFile reference = LangFile::load(shippedPath(QStringLiteral("Russian")));
    for (const QString &language : kTranslated) {
        const LangFile file = LangFile::load(shippedPath(language));
        for (const char *section : { "LngCaptions", "LngControls", "Translations", "Messages" }) {
            const QString name = QString::fromLatin1(section);
            const QSet<QString> keys = foldedKeys(file, name);
            const QSet<QString> expected = foldedKeys(reference, name);
            // Both differences are printed, as a key may be absent here or be present here and
            // absent from the reference. EXPECT lets the remaining sections and languages still be
            // reported.
            EXPECT_TRUE(keys == expected)
                << language.toStdString() << " [" << section << "] lacks: " << joined(expected - keys)
                << "; has besides: " << joined(keys - expected);
        }
    }
}

TEST(ShippedLanguageFiles, EnglishRestoresWhatTheOthersSetByPath)
{
    // Paths outlive a switch of language, so English must set each of them back.
    const LangFile english = LangFile::load(shippedPath(QStringLiteral("English")));
    for (const QString &language : kTranslated) {
        const LangFile file = LangFile::load(shippedPath(language));
        // Every path in this section counts, whatever window it addresses; the main window filter
        // applies only to Translations below.
        for (const QString &key : file.keys(QStringLiteral("LngControls")))
            EXPECT_TRUE(english.hasKey(QStringLiteral("LngControls"), key)) << key.toStdString();
        for (const QString &key : file.keys(QStringLiteral("Translations"))) {
            // Dialogs are built afresh from their English design each time they open.
            if (key.startsWith(QStringLiteral("Form_Stillmark."), Qt::CaseInsensitive)) {
                EXPECT_TRUE(english.hasKey(QStringLiteral("Translations"), key)) << key.toStdString();
            }
        }
    }
    // Checks the value and not just the key, since a list is applied by position: "SubPicture" has
    // to stay third.
    EXPECT_EQ(english.value(QStringLiteral("Translations"), QStringLiteral("Form_Stillmark.BoxMenu.Items")),
        QStringLiteral("Title,Root,SubPicture,Audio,Angle,Chapter"));
}

} // namespace
