// The main window's language: start-up, switches, run-time menu items, the files the Language
// menu offers and Qt's own translation. Each test works on its own language folder.
#include "formstillmark.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include "application.h"
#include "langfile.h"
#include "languagefixture.h"
#include "qtreflection.h"
#include "ui_formstillmark.h"

namespace
{
using stillmark::i18n::ReflectedObject;

// Every Text and TextList property of the window, its components and their nested objects, by
// path ("ButtonDVD.Font.Name"), as the translator sees them.
std::map<QString, QString> textsOf(QWidget *window)
{
    // Keys are built from the prefix handed down: the component gives \"ButtonDVD.\", its nested
    // object adds \"Font.\" and the property adds \"Name\".
    std::map<QString, QString> texts;
    // A std::function, because the lambda calls itself and needs a name it can capture.
    std::function<void(const ReflectedObject &, const QString &, int)> visit
        = [&](const ReflectedObject &object, const QString &prefix, int depth) {
              // Lists are joined into one string, so a changed, missing or reordered item shows up
              // as a different text. Nested objects are followed to two levels below the starting
              // one; the limit also ends the walk if objects refer back to each other.
              for (const auto &property : object.properties()) {
                  using stillmark::i18n::PropertyKind;
                  if (property.kind == PropertyKind::Text)
                      texts[prefix + property.name] = object.textValue(property.name);
                  else if (property.kind == PropertyKind::TextList)
                      texts[prefix + property.name] = object.listValue(property.name).join(u'|');
                  else if (property.kind == PropertyKind::Object && depth < 2)
                      if (const auto nested = object.objectValue(property.name))
                          visit(*nested, prefix + property.name + u'.', depth + 1);
              }
          };
    const auto reflected = stillmark::i18n::reflectWindow(window);
    // The window's own properties get no prefix. Its components follow, each starting again at
    // depth 0 under its own name.
    visit(*reflected, QString(), 0);
    for (const auto &component : reflected->components())
        visit(*component, component->name() + u'.', 0);
    return texts;
}

// Tests put language files of their own into the fixture's folder, start windows in a given
// language or switch a running one through its Language menu, and then read the texts back.
class WindowLanguageTest : public LanguageFolderTest
{
protected:
    // Replaces a file of the same name. The QFile closes when the function ends, so the content is
    // complete before a window started afterwards reads it.
    void writeLanguage(const QString &fileName, const QString &text)
    {
        QFile file(m_folder + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stillmark::i18n::encodeUtf16Le(text));
    }

    // Looks the item up by its status tip, because the visible text can carry a mark, as in \"+
    // Refusing\" for the language in use. Returns null if the language is not offered.
    static QAction *languageItem(TForm_Stillmark &window, const QString &language)
    {
        for (QAction *item : window.ui()->Language1->actions())
            if (item->statusTip() == language)
                return item;
        return nullptr;
    }

    // Hands the menu item straight to the window's handler. A missing item fails the test and
    // returns before a null pointer is passed on.
    static void switchTo(TForm_Stillmark &window, const QString &language)
    {
        QAction *item = languageItem(window, language);
        ASSERT_NE(item, nullptr) << language.toStdString();
        window.LanguageClick(item);
    }

    static QString openItemText(TForm_Stillmark &window) { return window.PopupMenuDisc()->actions().last()->text(); }
};

// The entry that renames ButtonDVD to \"Disc Button\" is the one refused. It stands between good
// entries, so the later ButtonSnapshot and \"Open ...\" texts show whether loading goes on past
// it.
const QString kRefusing = QStringLiteral("[LngCaptions]\r\nPlay=Wiedergabe\r\nStop=Stopp\r\n"
                                         "[LngControls]\r\nButtonDVD.Caption=Scheibe\r\n"
                                         "ButtonDVD.Name=Disc Button\r\nButtonSnapshot.Caption=Foto\r\n"
                                         "[Messages]\r\nOpen ...=Öffnen ...\r\n");

TEST_F(WindowLanguageTest, StartsDespiteARefusedEntryAndReportsItOnceTheLoopRuns)
{
    writeLanguage("Refusing.lng", kRefusing);
    std::unique_ptr<TForm_Stillmark> window;
    ASSERT_NO_THROW(window = start("Refusing"));
    EXPECT_TRUE(m_errors.isEmpty()) << "shown before the window can be";
    // The report is delivered by the event loop, so the error list must still be empty before this
    // call and hold exactly one entry after it.
    QApplication::processEvents();
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains("Disc Button")) << m_errors.first().toStdString();

    auto &ui = *window->ui();
    EXPECT_EQ(ui.ButtonDVD->objectName(), "ButtonDVD");
    EXPECT_EQ(ui.ButtonDVD->text(), "Scheibe");
    EXPECT_EQ(ui.ButtonSnapshot->text(), "Foto");
    EXPECT_EQ(ui.Stop1->text(), "Stopp");
    EXPECT_EQ(openItemText(*window), "Öffnen ...");
}

TEST_F(WindowLanguageTest, ASwitchToAFileWithARefusedEntryTranslatesTheRestAndReportsIt)
{
    writeLanguage("Refusing.lng", kRefusing);
    auto window = start("English");
    switchTo(*window, "Refusing");
    // Unlike at start, no events are processed in between: a switch in a running window has to
    // report before it returns.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains("Disc Button"));
    EXPECT_EQ(window->ui()->ButtonSnapshot->text(), "Foto");
    EXPECT_EQ(window->ui()->ButtonPlayPause->text(), "Wiedergabe");
    EXPECT_EQ(languageItem(*window, "Refusing")->text(), "+ Refusing");
}

TEST_F(WindowLanguageTest, ASwitchGivesTheTextsOfAStartInThatLanguage)
{
    // The pairs cross between left-to-right and right-to-left in both directions, so leftovers of
    // the old layout would be noticed as well as leftover texts.
    const std::pair<QString, QString> switches[]
        = { { "German", "English" }, { "Arabic", "Russian" }, { "English", "German" }, { "Russian", "Arabic" } };
    // Stands for a text set at run time. It is set before the switch in one window and after the
    // start in the other, so a switch that replaced it would make the two differ.
    const QString saved = "Screenshot saved: /tmp/shot.jpg";
    for (const auto &[from, to] : switches) {
        SCOPED_TRACE((from + " -> " + to).toStdString());
        auto switched = start(from);
        const auto before = textsOf(switched.get());
        switched->ui()->StatusBar1->setText(saved);
        switchTo(*switched, to);
        auto fresh = start(to);
        fresh->ui()->StatusBar1->setText(saved);

        const auto expected = textsOf(fresh.get());
        const auto actual = textsOf(switched.get());
        // If both languages gave the same texts, the comparison below would pass without the
        // switch doing anything.
        EXPECT_NE(before, expected) << "the two languages differ";
        // With equal sizes, finding each expected path among the actual ones means both windows
        // have the same set of paths. A path that is missing makes at() throw.
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto &[path, text] : expected)
            EXPECT_EQ(actual.at(path), text) << path.toStdString();
        EXPECT_EQ(switched->layoutDirection(), fresh->layoutDirection());
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(WindowLanguageTest, TranslatesTheOpenItemAtStartAndAtEverySwitch)
{
    auto window = start("German");
    EXPECT_EQ(openItemText(*window), "Öffnen ...");
    for (const char *language : { "Russian", "English" }) {
        switchTo(*window, language);
        EXPECT_EQ(openItemText(*window), window->TranslateMessage("Open ...")) << language;
    }
    // A fixed text for the last language, since the loop compares the item with the window's own
    // translation and would not notice both being wrong together.
    EXPECT_EQ(openItemText(*window), "Open ...");
}

TEST_F(WindowLanguageTest, OffersAndLoadsOnlyReadableLanguageFilesWhateverTheirExtensionsCase)
{
    writeLanguage("Foo.LNG", "[LngCaptions]\r\nStop=Halt\r\n");
    // A link to a target that is never created: the name fits, but the file cannot be opened. The
    // folder made next has a fitting name too and is no file.
    ASSERT_TRUE(QFile::link(m_folder + "Missing.lng.target", m_folder + "Gone.lng"));
    ASSERT_TRUE(QDir().mkpath(m_folder + "Folder.lng"));
    auto window = start("English");

    QStringList offered;
    for (QAction *item : window->ui()->Language1->actions())
        offered << item->statusTip();
    // Foo is offered despite its upper-case extension, while Gone and Folder are left out.
    EXPECT_EQ(offered, (QStringList { "Arabic", "English", "Foo", "German", "Russian" }));

    // Switching and starting are both tried, since a file that is listed must also be found again
    // by its name.
    switchTo(*window, "Foo");
    EXPECT_EQ(window->ui()->Stop1->text(), "Halt");
    auto again = start("Foo");
    EXPECT_EQ(again->ui()->Stop1->text(), "Halt");
}

TEST_F(WindowLanguageTest, InstallsQtsOwnTranslationForTheLanguage)
{
    // Builds a new box for each reading, so the button's text comes from the translation installed
    // at that moment. The '&' that marks the shortcut key is removed.
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
    };
    auto window = start("German");
    EXPECT_EQ(cancelText(), "Abbrechen");
    switchTo(*window, "English");
    EXPECT_EQ(cancelText(), "Cancel");
    switchTo(*window, "Russian");
    EXPECT_EQ(cancelText(), "Отмена");
    writeLanguage("Foo.lng", "[LngCaptions]\r\n");
    // Russian was in effect just before, so \"Cancel\" also shows that the previous translation
    // has been taken out.
    window = start("Foo");
    EXPECT_EQ(cancelText(), "Cancel") << "no translation for a name that is no language";
}

TEST_F(WindowLanguageTest, ArabicMirrorsTheWindowButNotTheSearchButtons)
{
    auto english = start("English");
    // Pictures of both buttons from a left-to-right window serve as the reference for the Arabic
    // one.
    const QImage left = english->ui()->JvSpeedButtonLeft->grab().toImage();
    const QImage right = english->ui()->JvSpeedButtonRight->grab().toImage();
    english.reset();
    // If the two looked alike, swapped arrows would go unnoticed below.
    ASSERT_NE(left, right);

    auto window = start("Arabic");
    auto &ui = *window->ui();
    // The application and the window are checked separately, here and after the switch back, since
    // each has a direction of its own.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    // Drawn right to left, "<<" would show as ">>".
    EXPECT_EQ(ui.JvSpeedButtonLeft->grab().toImage(), left);
    EXPECT_EQ(ui.JvSpeedButtonRight->grab().toImage(), right);

    switchTo(*window, "German");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
}

struct QtLanguageCase
{
    const char *name;
    // Empty when the name must not be taken for a language.
    std::optional<QLocale::Language> expected;
};

TEST(QtLanguage, MapsLanguageNamesWithoutRegardToCase)
{
    // Besides upper and lower case, the table covers spaces around a name, an unknown name and an
    // empty one. \"C\" is a value of QLocale::Language too, yet it has to give no language.
    const QtLanguageCase table[] = {
        { "English", QLocale::English },
        { "german", QLocale::German },
        { "RUSSIAN", QLocale::Russian },
        { "Arabic", QLocale::Arabic },
        { "French", QLocale::French },
        { " Dutch ", QLocale::Dutch },
        { "Foo", std::nullopt },
        { "", std::nullopt },
        { "C", std::nullopt },
    };
    for (const QtLanguageCase &c : table)
        EXPECT_EQ(qtLanguage(c.name), c.expected) << c.name;
}
}
