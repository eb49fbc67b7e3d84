/*
 * Puts arbitrary bytes through the whole language file path: parse, write, read back, normalise,
 * and then translate a small window, some messages and some string lists from a file on disk. The
 * one result it compares is the round trip through the writer; for the rest it is enough that the
 * calls return. Names that the window refuses raise an Exception, which is swallowed.
 */
#include "fuzz_langfile.h"

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exceptions.h"
#include "fakeobject.h"
#include "langchanger.h"
#include "langfile.h"

using stillmark::i18n::Exception;
using stillmark::i18n::LangFile;
using stillmark::i18n::ReflectedObjectPtr;
using stillmark::i18n::TLangChanger;
using stillmark::i18n::testing::FakeObject;

namespace
{

// Builds a window with text, integer, float, list and object properties, so that entries for each
// of these kinds find something to set. A new one is made for every input, so no translation
// carries over to the next run.
std::shared_ptr<FakeObject> sampleWindow()
{
    auto window = FakeObject::make(QStringLiteral("TFormAbout"), QStringLiteral("FormAbout"));
    auto font = std::make_shared<FakeObject>(QStringLiteral("TFont"), QString());
    font->integer(QStringLiteral("Size"), 8).integer(QStringLiteral("Color"), 0);
    window->text(QStringLiteral("Caption"), QStringLiteral("About")).object(QStringLiteral("Font"), font);
    auto label = window->add(FakeObject::make(QStringLiteral("TLabel"), QStringLiteral("Label3")));
    // The same font object as the window's: Font.Size and Label3.Font.Size change one value.
    label->text(QStringLiteral("Caption"), QStringLiteral(" Play ")).object(QStringLiteral("Font"), font);
    label->number(QStringLiteral("Ratio"), 1.0).integer(QStringLiteral("Tag"), 0);
    auto menu = window->add(FakeObject::make(QStringLiteral("TMenuItem"), QStringLiteral("Help1")));
    menu->text(QStringLiteral("Caption"), QStringLiteral("&Help")).text(QStringLiteral("Hint"), QString());
    menu->menuItem = true;
    auto box = window->add(FakeObject::make(QStringLiteral("TComboBox"), QStringLiteral("ComboBoxSpeed")));
    box->list(QStringLiteral("Items"), { QStringLiteral("a") }).text(QStringLiteral("Text"), QStringLiteral("a"));
    return window;
}

} // namespace

int fuzzLanguageFile(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const LangFile file = LangFile::parse(bytes);
    const QByteArray written = file.serialise();
    // Compares the second writing with the first, not with the input, since arbitrary bytes need
    // not come back as they were.
    if (LangFile::parse(written).serialise() != written)
        std::abort();
    for (const auto &section : file.sections()) {
        for (const QString &key : file.keys(section.name))
            (void)file.value(section.name, key);
    }
    (void)LangFile::parse(stillmark::i18n::normaliseLanguageText(bytes).bytes);

    // Normalisation syncs each rewrite to disk; memory-backed storage keeps runs short.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
            ? QStringLiteral("/dev/shm/stillmark-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/stillmark-fuzz-XXXXXX"));
    // One path serves all runs; Truncate removes what the previous input left.
    const QString path = dir.filePath(QStringLiteral("Fuzz.lng"));
    {
        // The inner block closes the file, so its bytes are written out before the translator
        // reads them.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(bytes);
    }
    // A new translator for each input, because one that already has this path would not normalise
    // the file again.
    TLangChanger lang;
    lang.SetLangFile(path);
    auto window = sampleWindow();
    lang.SetWindowLister([window] { return std::vector<ReflectedObjectPtr> { window }; });
    try {
        // The call with a window and the one without treat refused names differently, so both are
        // run. If the first throws, the second is skipped.
        lang.TranslateForm(window);
        lang.TranslateForm();
    } catch (const Exception &) {
        // A file may well ask for a name that is no identifier; refusing it is the contract.
    }
    // Covers surrounding blanks and a line break, which is escaped for the lookup.
    for (const char *message : { "Play", " Pause ", "Screenshot is saved to", "As Is", "a\r\nb" })
        (void)lang.TranslateMessage(QString::fromLatin1(message));
    // Each call reads the whole file again; a few sections show the behaviour.
    for (size_t i = 0; i < file.sections().size() && i < 4; ++i) {
        QStringList lines;
        lang.TranslateStrings(lines, file.sections()[i].name);
    }
    return 0;
}
