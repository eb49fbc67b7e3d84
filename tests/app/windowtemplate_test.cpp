// The language template of the real windows: what the export writes, what reaches the error
// display, and the round trip of a mechanically translated template loaded as a language.
#include "formstillmark.h"

#include <functional>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "application.h"
#include "commandline.h"
#include "langfile.h"
#include "languagefixture.h"
#include "qtreflection.h"
#include "ui_formstillmark.h"

namespace
{
using stillmark::i18n::LangFile;
using stillmark::i18n::PropertyKind;
using stillmark::i18n::ReflectedObject;
using stillmark::i18n::ReflectedObjectPtr;

const QString kTranslations = QStringLiteral("Translations");
const QStringList kWindowOrder
    = { "Form_Stillmark", "FormEdit", "FormOptions", "FormSetPosition", "FormRecom", "FormFindFrame", "FormHelp" };

QString windowOf(const QString &key)
{
    return key.left(key.indexOf(u'.'));
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test's own "translation": every text bracketed, every item of a list on its own, so
// that whatever a window shows afterwards can be told translated or not at a glance.
QString mark(const QString &text)
{
    return QStringLiteral("<<") + text + QStringLiteral(">>");
}

bool isMarked(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QStringLiteral("<<")) && t.endsWith(QStringLiteral(">>"));
}

QString translateMechanically(const LangFile &source)
{
    QString out;
    for (const auto &section : source.sections()) {
        out += u'[' + section.name + QStringLiteral("]\r\n");
        for (const auto &line : section.lines) {
            QString value = line.value;
            if (line.key.endsWith(QStringLiteral(".BiDiMode"))) {
                // A reading direction is a setting, not a text.
            } else if (line.key.endsWith(QStringLiteral(".Items"))) {
                QStringList items = value.split(u',');
                for (QString &item : items)
                    if (!item.isEmpty())
                        item = mark(item);
                value = items.join(u',');
            } else {
                value = mark(value);
            }
            out += line.key + u'=' + value + QStringLiteral("\r\n");
        }
    }
    return out;
}

// Every text the window shows that is still not marked, by path. Names and reading directions
// are no texts; a font's name is a family; a memo holds content (the help text), not
// interface texts.
QStringList untranslatedTexts(const ReflectedObjectPtr &window)
{
    QStringList found;
    std::function<void(const ReflectedObject &, const QString &)> visit = [&](const ReflectedObject &object,
                                                                              const QString &path) {
        for (const auto &property : object.properties()) {
            const QString where = path + u'.' + property.name;
            if (property.kind == PropertyKind::Text) {
                const QString text = object.textValue(property.name);
                if (property.name != "Name" && property.name != "BiDiMode" && !text.trimmed().isEmpty()
                    && !isMarked(text))
                    found << where + u'=' + text;
            } else if (property.kind == PropertyKind::TextList && property.name != "Lines") {
                for (const QString &item : object.listValue(property.name))
                    if (!item.trimmed().isEmpty() && !isMarked(item))
                        found << where + u'=' + item;
            } else if (property.kind == PropertyKind::Object && property.name != "Font" && property.name != "Action") {
                if (const auto nested = object.objectValue(property.name))
                    visit(*nested, where);
            }
        }
    };
    visit(*window, window->name());
    for (const auto &component : window->components())
        visit(*component, window->name() + u'.' + component->name());
    return found;
}

class WindowTemplateTest : public LanguageFolderTest
{
protected:
    LangFile exportFrom(const QString &language, const QString &name)
    {
        auto window = start(language);
        window->ExportLanguageTemplate(m_dir.path() + u'/' + name);
        return LangFile::load(m_dir.path() + u'/' + name);
    }
};

TEST_F(WindowTemplateTest, TheHiddenButtonExportsEveryWindowInOrderIntoNativeLng)
{
    auto window = start("English");
    EXPECT_TRUE(window->ui()->ButtonLang->isHidden());
    window->ui()->ButtonLang->click();
    const QString path = m_folder + "Native.lng";
    const QByteArray first = readBytes(path);
    const LangFile file = LangFile::parse(first);

    QStringList order;
    std::map<QString, int> keysPerWindow;
    for (const QString &key : file.keys(kTranslations)) {
        if (order.isEmpty() || order.last() != windowOf(key))
            order << windowOf(key);
        ++keysPerWindow[windowOf(key)];
        EXPECT_FALSE(key.endsWith(".Name", Qt::CaseInsensitive)) << key.toStdString();
    }
    EXPECT_EQ(order, kWindowOrder);
    for (const auto &[name, count] : keysPerWindow)
        std::cout << "[ keys     ] " << name.toStdString() << ": " << count << "\n";
    EXPECT_EQ(file.value(kTranslations, "FormRecom.Caption"), "Recommendations");
    // The key the translators' guide gives as its example.
    EXPECT_EQ(
        file.value(kTranslations, "FormRecom.LabelSee.Caption"), "You can find this dialog: Help | Recommendations");
    EXPECT_EQ(file.value(kTranslations, "Form_Stillmark.ButtonLang.Caption"), "LNG");

    window->ButtonLangClick();
    EXPECT_EQ(readBytes(path), first) << "a second export gives the same file";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(WindowTemplateTest, TakesTheMainWindowAsItShowsAndTheDialogsInTheirDesignedEnglish)
{
    const LangFile english = exportFrom("English", "english.lng");
    const LangFile german = exportFrom("German", "german.lng");

    int translated = 0;
    const QStringList keys = english.keys(kTranslations);
    ASSERT_EQ(german.keys(kTranslations), keys);
    for (const QString &key : keys) {
        if (windowOf(key) == "Form_Stillmark")
            translated += german.value(kTranslations, key) != english.value(kTranslations, key);
        else
            EXPECT_EQ(german.value(kTranslations, key), english.value(kTranslations, key)) << key.toStdString();
    }
    EXPECT_GT(translated, 20);
    auto window = start("German");
    EXPECT_EQ(german.value(kTranslations, "Form_Stillmark.Stop1.Caption"), window->ui()->Stop1->text());
    EXPECT_NE(window->ui()->Stop1->text(), "Stop");

    // What the command line exports whatever the user's language: the designed English.
    window->ShowDesignedTexts();
    window->ExportLanguageTemplate(m_dir.path() + "/designed.lng");
    EXPECT_EQ(readBytes(m_dir.path() + "/designed.lng"), readBytes(m_dir.path() + "/english.lng"));
}

// The template, every value translated, loaded as a language: no window may keep a text that
// the template did not offer for translation.
TEST_F(WindowTemplateTest, ATranslatedTemplateTranslatesEveryTextOfEveryWindow)
{
    const LangFile exported = exportFrom("English", "Native.lng");
    QFile out(m_folder + "Marked.lng");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(stillmark::i18n::encodeUtf16Le(translateMechanically(exported)));
    out.close();

    auto window = start("Marked");
    window->show();
    QApplication::processEvents();
    // The Play/Pause caption is the one text code writes from a message, which the template
    // cannot list: "[Messages]" holds it.
    EXPECT_EQ(untranslatedTexts(stillmark::i18n::reflectWindow(window.get())),
        QStringList { "Form_Stillmark.ButtonPlayPause.Caption=Play" });
    int dialogs = 0;
    for (const auto &dialog : window->TemplateDialogs()) {
        dialog([&](const ReflectedObjectPtr &reflected) {
            ++dialogs;
            window->LangChanger1.TranslateForm(reflected);
            EXPECT_EQ(untranslatedTexts(reflected), QStringList()) << reflected->name().toStdString();
        });
    }
    EXPECT_EQ(dialogs, 6);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// The click handler throws, as every handler does, and the application's error display shows
// what it says. Called directly: an exception thrown through Qt's signal code leaks its guard.
TEST_F(WindowTemplateTest, AnUnwritableTemplateEndsTheClickWithAnErrorNamingTheFile)
{
    auto window = start("English");
    TForm_Stillmark::setLanguageFolder(m_dir.path() + "/missing/");
    try {
        window->ButtonLangClick();
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(m_dir.path() + "/missing/Native.lng")) << e.what();
    }
}

TEST(CommandLineTest, ReadsTheExportTheDiscHelpAndVersion)
{
    struct Case
    {
        QStringList arguments;
        CommandLine::Mode mode;
        QString disc;
        QString templateFile;
    };
    const Case cases[] = {
        { { "stillmark" }, CommandLine::Mode::Run, "", "" },
        { { "stillmark", "/media/DVD" }, CommandLine::Mode::Run, "/media/DVD", "" },
        { { "stillmark", "--export-template" }, CommandLine::Mode::ExportTemplate, "", "" },
        { { "stillmark", "--export-template", "x.lng" }, CommandLine::Mode::ExportTemplate, "", "x.lng" },
        { { "stillmark", "x.lng", "--export-template" }, CommandLine::Mode::ExportTemplate, "", "x.lng" },
        { { "stillmark", "--help" }, CommandLine::Mode::Help, "", "" },
        { { "stillmark", "--version" }, CommandLine::Mode::Version, "", "" },
        { { "stillmark", "/media/DVD", "--version" }, CommandLine::Mode::Version, "", "" },
        { { "stillmark", "--bogus" }, CommandLine::Mode::Invalid, "", "" },
        { { "stillmark", "--export-template", "a", "b" }, CommandLine::Mode::Invalid, "", "" },
    };
    for (const Case &c : cases) {
        const CommandLine command = CommandLine::parse(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.disc, c.disc);
        EXPECT_EQ(command.templateFile, c.templateFile);
    }
    EXPECT_TRUE(CommandLine::parse({ "stillmark", "-h" }).message.contains("--export-template"));
}

} // namespace
