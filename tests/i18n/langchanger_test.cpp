/*
 * Pins down how TLangChanger applies a language file to windows, messages and string lists, with
 * FakeObject trees as the windows. Most tests write a file into a temporary folder through the
 * Translator fixture, translate and compare property values. Many expected values depend on order:
 * texts are first matched against LngCaptions, then the LngControls entries are applied, then
 * those of Translations, so the most specific entry wins. Within an object the properties are
 * visited alphabetically, which decides what a refused name cuts off.
 */
#include "langchanger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "exceptions.h"
#include "fakeobject.h"
#include "langfile.h"

namespace
{

using stillmark::i18n::encodeUtf16Le;
using stillmark::i18n::InvalidArgument;
using stillmark::i18n::LngTranslateMessage;
using stillmark::i18n::PropertyKind;
using stillmark::i18n::ReflectedObjectPtr;
using stillmark::i18n::TLangChanger;
using stillmark::i18n::testing::FakeObject;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// expected bytes.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the calling test. The file is closed on return, so a
// translator can read it at once.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Derives the name from the class by dropping the first letter: TFormAbout becomes FormAbout, the
// name that entries under Translations begin with. The font is nested and has no name of its own.
std::shared_ptr<FakeObject> makeWindow(const QString &className, const QString &caption)
{
    auto window = FakeObject::make(className, className.mid(1));
    window->text(s("Caption"), caption).text(s("Hint"), QString());
    window->object(s("Font"), std::make_shared<FakeObject>(s("TFont"), QString()));
    window->get(s("Font")).object->integer(s("Size"), 8);
    return window;
}

class Translator : public ::testing::Test
{
protected:
    // Writes the text as UTF-16. With the default name a later call overwrites the earlier file.
    QString write(const QString &text, const QString &name = s("German.lng"))
    {
        const QString path = m_dir.filePath(name);
        writeBytes(path, encodeUtf16Le(text));
        return path;
    }
    // A second use() in one test names the path the translator already has. The new text still
    // counts, since each translation reads the file again.
    void use(const QString &text) { m_lang.SetLangFile(write(text)); }

    QTemporaryDir m_dir;
    TLangChanger m_lang;
};

TEST_F(Translator, TranslatesTheWorkedGermanExample)
{
    // One entry for each way a text can be reached: by what it says, by component name in any
    // window, by window and component name, and as a message.
    use(s("[LngCaptions]\r\nPlay=Wiedergabe\r\nSet Position ...=Position setzen ...\r\n"
          "[LngControls]\r\nOKButton.Caption=Schliessen\r\n"
          "[Translations]\r\nFormAbout.Caption=Info\r\nFormAbout.Label3.Caption=Version :\r\n"
          "[Messages]\r\nScreenshot is saved to=Bild gespeichert unter\r\n"));

    auto main = makeWindow(s("TForm_Stillmark"), s("Stillmark"));
    auto play = main->add(FakeObject::make(s("TJvSpeedButton"), s("ButtonPlayPause")));
    play->text(s("Caption"), s("Play")).text(s("Hint"), s("Play"));
    auto setPosition = main->add(FakeObject::make(s("TMenuItem"), s("SetPosition1")));
    setPosition->text(s("Caption"), s("Set Position ...")).menuItem = true;

    auto about = makeWindow(s("TFormAbout"), s("About"));
    auto label3 = about->add(FakeObject::make(s("TLabel"), s("Label3")));
    label3->text(s("Caption"), s("Version"));
    auto ok = about->add(FakeObject::make(s("TButton"), s("OKButton")));
    ok->text(s("Caption"), s("OK"));

    m_lang.TranslateForm(main);
    m_lang.TranslateForm(about);

    EXPECT_EQ(main->textOf(s("Caption")), s("Stillmark"));
    EXPECT_EQ(play->textOf(s("Caption")), s("Wiedergabe"));
    EXPECT_EQ(play->textOf(s("Hint")), s("Wiedergabe"));
    EXPECT_EQ(setPosition->textOf(s("Caption")), s("Position setzen ..."));
    EXPECT_EQ(about->textOf(s("Caption")), s("Info"));
    EXPECT_EQ(label3->textOf(s("Caption")), s("Version :"));
    // No caption key matches "OK"; the text comes from the LngControls entry, which names the
    // component and ignores its old caption.
    EXPECT_EQ(ok->textOf(s("Caption")), s("Schliessen"));
    EXPECT_EQ(m_lang.TranslateMessage(s("Screenshot is saved to")), s("Bild gespeichert unter"));
    // Messages has no such key, so the lookup goes on to LngCaptions.
    EXPECT_EQ(m_lang.TranslateMessage(s("Play")), s("Wiedergabe"));
}

TEST_F(Translator, LeavesEverythingAsDesignedWithoutALanguageFile)
{
    auto window = makeWindow(s("TFormAbout"), s("Play"));
    m_lang.TranslateForm(window);
    EXPECT_EQ(window->textOf(s("Caption")), s("Play"));
    EXPECT_EQ(m_lang.TranslateMessage(s("Play")), s("Play"));

    // A path to a file that does not exist has to behave like no path at all: texts stay, and
    // messages come back with their blanks and line breaks.
    m_lang.SetLangFile(m_dir.filePath(s("Missing.lng")));
    m_lang.TranslateForm(window);
    EXPECT_EQ(window->textOf(s("Caption")), s("Play"));
    EXPECT_EQ(m_lang.TranslateMessage(s(" Play\r\n")), s(" Play\r\n"));
}

// A language file, the caption of the one component in the window and what it should read
// afterwards. The flag matters because menu items alone may be matched without their "&".
struct CaptionCase
{
    const char *what;
    QString file;
    QString caption;
    bool menuItem;
    QString expected;
};

class CaptionPass : public Translator, public ::testing::WithParamInterface<CaptionCase>
{
};

TEST_P(CaptionPass, TranslatesATextByItsCaptionKey)
{
    const CaptionCase &c = GetParam();
    use(c.file);
    auto window = makeWindow(s("TFormTest"), s("Window"));
    auto item = window->add(FakeObject::make(s("TControl"), s("Item1")));
    // The setter returns the object itself, so the flag is set on the item and not on a copy.
    item->text(s("Caption"), c.caption).menuItem = c.menuItem;
    m_lang.TranslateForm(window);
    EXPECT_EQ(item->textOf(s("Caption")), c.expected) << c.what;
}

const QString kCaptions = s("[LngCaptions]\r\n");

// The lookup uses the trimmed text and puts its blanks back: " Play  " finds Play and becomes "
// Wiedergabe  ". A menu item "&Help" tries that key first and then Help; a label tries only the
// first. Of repeated keys the last one wins, but a repeated section replaces the earlier one as a
// whole, so Play is no longer found once a second section holds only Stop. Only a CR LF pair
// matches {\n} in a key.
INSTANTIATE_TEST_SUITE_P(Rules, CaptionPass,
    ::testing::Values(CaptionCase { "blanks around the text are kept", kCaptions + s("Play=Wiedergabe"), s(" Play  "),
                          false, s(" Wiedergabe  ") },
        CaptionCase {
            "blanks around a value are not", kCaptions + s("Play =  Wiedergabe "), s("Play"), false, s("Wiedergabe") },
        CaptionCase {
            "a menu item's key with &", kCaptions + s("Help=Hilfe\r\n&Help=&Hilfe"), s("&Help"), true, s("&Hilfe") },
        CaptionCase {
            "a menu item falls back to its key without &", kCaptions + s("Help=Hilfe"), s("&Help"), true, s("Hilfe") },
        CaptionCase { "a label does not drop its &", kCaptions + s("Help=Hilfe"), s("&Help"), false, s("&Help") },
        CaptionCase { "a label's key with &", kCaptions + s(" &Help = &Hilfe"), s("&Help"), false, s("&Hilfe") },
        CaptionCase { "an empty value empties the text", kCaptions + s("Play="), s("Play"), false, s("") },
        CaptionCase { "section and key without regard to case", s("[lngcaptions]\r\nplay=Wiedergabe"), s("Play"), false,
            s("Wiedergabe") },
        CaptionCase { "the last of a repeated key wins", kCaptions + s("Play=1\r\nPLAY=2"), s("Play"), false, s("2") },
        CaptionCase { "only the last of a repeated section counts",
            kCaptions + s("Play=1\r\n[Other]\r\nx=y\r\n[LNGCAPTIONS]\r\nStop=2"), s("Play"), false, s("Play") },
        CaptionCase { "a key starting with # is a comment", kCaptions + s("#Play=x"), s("#Play"), false, s("#Play") },
        CaptionCase { "a line starting with ; is a comment", kCaptions + s(";Play=x"), s(";Play"), false, s(";Play") },
        CaptionCase { "line breaks are written as {\\n}", kCaptions + s("Line one{\\n}Line two=Eins{\\n}Zwei"),
            s("Line one\r\nLine two"), false, s("Eins\r\nZwei") },
        CaptionCase { "a lone line feed is no escaped break", kCaptions + s("a{\\n}b=x"), s("a\nb"), false, s("a\nb") },
        CaptionCase { "an empty text matches nothing", kCaptions + s("=x"), s(""), false, s("") }));

TEST_F(Translator, AppliesSharedThenWindowEntriesToEveryOpenWindow)
{
    // The button in the help window goes from OK to Gut, then Close, then Schliessen, while the
    // one in the main window stops at Close. The font size is 12 because the entry with 20 begins
    // with # and is a comment. "FormHelp=ignored" names a window but no property.
    use(s("[LngCaptions]\r\nOK=Gut\r\n"
          "[LngControls]\r\nFont.Size=12\r\n#Font.Size=20\r\nOKButton.Caption=Close\r\n"
          "[Translations]\r\nFormHelp.OKButton.Caption=Schliessen\r\nformhelp.Caption=Hilfe\r\n"
          "FormHelp=ignored\r\n#Form_Stillmark.Caption=comment\r\n"));
    auto main = makeWindow(s("TForm_Stillmark"), s("Stillmark"));
    auto mainOk = main->add(FakeObject::make(s("TButton"), s("OKButton")));
    mainOk->text(s("Caption"), s("OK"));
    auto help = makeWindow(s("TFormHelp"), s("Help"));
    auto helpOk = help->add(FakeObject::make(s("TButton"), s("OKButton")));
    helpOk->text(s("Caption"), s("OK"));
    // The call without a window asks this function which windows are open.
    m_lang.SetWindowLister([&] { return std::vector<ReflectedObjectPtr> { main, help }; });

    m_lang.TranslateForm();

    EXPECT_EQ(main->textOf(s("Caption")), s("Stillmark"));
    EXPECT_EQ(mainOk->textOf(s("Caption")), s("Close"));
    EXPECT_EQ(help->textOf(s("Caption")), s("Hilfe"));
    EXPECT_EQ(helpOk->textOf(s("Caption")), s("Schliessen"));
    for (const auto &window : { main, help })
        EXPECT_EQ(window->get(s("Font")).object->integerValue(s("Size")), 12);
}

TEST_F(Translator, MatchesNewTextsOnlyAgainstWhatAWindowShowsNow)
{
    use(s("[LngCaptions]\r\nPlay=Wiedergabe\r\n"));
    auto window = makeWindow(s("TForm_Stillmark"), s("Play"));
    m_lang.TranslateForm(window);
    ASSERT_EQ(window->textOf(s("Caption")), s("Wiedergabe"));

    // The caption now reads Wiedergabe, which is no key in the second file, so it stays German.
    // The hint does change, because a path entry sets its property whatever the old text was.
    m_lang.SetLangFile(write(s("[LngCaptions]\r\nPlay=Jouer\r\n[LngControls]\r\nHint=Astuce\r\n"), s("French.lng")));
    m_lang.TranslateForm(window);
    EXPECT_EQ(window->textOf(s("Caption")), s("Wiedergabe"));
    EXPECT_EQ(window->textOf(s("Hint")), s("Astuce"));
}

TEST_F(Translator, ReadsTheFileAnewForEveryTranslation)
{
    use(s("[Messages]\r\nPlay=Eins\r\n"));
    EXPECT_EQ(m_lang.TranslateMessage(s("Play")), s("Eins"));
    // Only the file changes here; SetLangFile is not called again.
    write(s("[Messages]\r\nPlay=Zwei\r\n"));
    EXPECT_EQ(m_lang.TranslateMessage(s("Play")), s("Zwei"));
}

TEST_F(Translator, SkipsWebBrowsers)
{
    use(s("[LngCaptions]\r\nPlay=Wiedergabe\r\n"));
    auto window = makeWindow(s("TFormHelp"), s("Help"));
    auto browser = window->add(FakeObject::make(s("TWebBrowser"), s("WebBrowser1")));
    // The caption is a key of the file, so it would be translated if browsers were not left out.
    browser->text(s("Caption"), s("Play")).webBrowser = true;
    m_lang.TranslateForm(window);
    EXPECT_EQ(browser->textOf(s("Caption")), s("Play"));
}

// A window with a component whose name is itself a caption key with a value that is no identifier.
// The caption pass treats Name like any other text, tries to rename the component to "Not a name"
// and gets an InvalidArgument from FakeObject.
class ErrorGuard : public Translator
{
protected:
    void SetUp() override
    {
        use(s("[LngCaptions]\r\nOK=Gut\r\nOKButton=Not a name\r\nPlay=Wiedergabe\r\n"));
        m_window = makeWindow(s("TFormTest"), s("Window"));
        m_refusing = m_window->add(FakeObject::make(s("TButton"), s("OKButton")));
        // Caption sorts before Name and Text after it, so one property is translated before the
        // refusal and one would follow it.
        m_refusing->text(s("Caption"), s("OK")).text(s("Text"), s("Play"));
        m_next = m_window->add(FakeObject::make(s("TButton"), s("ButtonPlay")));
        m_next->text(s("Caption"), s("Play"));
    }

    std::shared_ptr<FakeObject> m_window;
    std::shared_ptr<FakeObject> m_refusing;
    std::shared_ptr<FakeObject> m_next;
};

TEST_F(ErrorGuard, EndsOnlyTheRefusingComponentsPassInAGivenWindow)
{
    // A refusal in the caption pass ends the work on that component only; the next component is
    // still translated.
    EXPECT_NO_THROW(m_lang.TranslateForm(m_window));
    EXPECT_EQ(m_refusing->textOf(s("Caption")), s("Gut"));
    EXPECT_EQ(m_refusing->textOf(s("Name")), s("OKButton"));
    EXPECT_EQ(m_refusing->textOf(s("Text")), s("Play")) << "properties after Name are not reached";
    EXPECT_EQ(m_next->textOf(s("Caption")), s("Wiedergabe"));
}

TEST_F(ErrorGuard, LetsErrorsThroughWhenNoWindowIsGiven)
{
    m_lang.SetWindowLister([this] { return std::vector<ReflectedObjectPtr> { m_window }; });
    // The same window and the same file as in the test above, but reached through the lister,
    // where the error is passed on.
    EXPECT_THROW(m_lang.TranslateForm(), InvalidArgument);
}

TEST_F(ErrorGuard, LetsErrorsOfTheWindowItselfAndOfPathEntriesThrough)
{
    // The window's own name is the key here, and "no name" has a blank. The guard covers the
    // components, not the window itself.
    use(s("[LngCaptions]\r\nFormTest=no name\r\n"));
    EXPECT_THROW(m_lang.TranslateForm(m_window), InvalidArgument);
    // A path entry is not guarded either: "1st" starts with a digit and is refused.
    use(s("[LngControls]\r\nOKButton.Name=1st\r\n"));
    EXPECT_THROW(m_lang.TranslateForm(m_window), InvalidArgument);
}

TEST_F(ErrorGuard, RenamesAComponentWhoseNameIsACaptionKey)
{
    // The counterpart to the refused name: a valid identifier is taken over as the new name.
    use(s("[LngCaptions]\r\nOKButton=CloseButton\r\n"));
    m_lang.TranslateForm(m_window);
    EXPECT_EQ(m_refusing->name(), s("CloseButton"));
}

TEST_F(ErrorGuard, AppliesEveryOtherEntryBeforeRaisingTheFirstRefusal)
{
    // Two names are refused, "Disc Button" for its blank and "2nd" for its leading digit. The
    // entries before, between and after them still have to take effect, and the error raised at
    // the end is the one for the first.
    use(s("[LngCaptions]\r\nPlay=Wiedergabe\r\n"
          "[LngControls]\r\nOKButton.Caption=Vorher\r\nOKButton.Name=Disc Button\r\n"
          "ButtonPlay.Hint=Nachher\r\nButtonPlay.Name=2nd\r\n"
          "[Translations]\r\nFormTest.Caption=Fenster\r\n"));
    // The slot has to exist beforehand, since a path entry sets properties but does not create
    // them.
    m_next->text(s("Hint"), QString());
    try {
        m_lang.TranslateForm(m_window);
        // Reached only when nothing was thrown; without it a lost error would let the test pass.
        ADD_FAILURE() << "the refused name was not reported";
    } catch (const InvalidArgument &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(s("Disc Button"))) << e.what();
    }
    EXPECT_EQ(m_refusing->textOf(s("Caption")), s("Vorher"));
    EXPECT_EQ(m_refusing->name(), s("OKButton"));
    EXPECT_EQ(m_next->textOf(s("Caption")), s("Wiedergabe"));
    EXPECT_EQ(m_next->textOf(s("Hint")), s("Nachher"));
    EXPECT_EQ(m_next->name(), s("ButtonPlay"));
    EXPECT_EQ(m_window->textOf(s("Caption")), s("Fenster"));
}

TEST_F(ErrorGuard, FindsARenamedComponentByItsNewName)
{
    // Entries take effect in file order. After the first one the button answers to CloseButton
    // only, so the third finds no component and must not end up on the window's caption instead.
    use(s("[LngControls]\r\nOKButton.Name=CloseButton\r\nCloseButton.Caption=Zu\r\n"
          "OKButton.Caption=Nobody\r\n"));
    m_lang.TranslateForm(m_window);
    EXPECT_EQ(m_refusing->name(), s("CloseButton"));
    EXPECT_EQ(m_refusing->textOf(s("Caption")), s("Zu"));
    EXPECT_EQ(m_window->textOf(s("Caption")), s("Window"));
}

// A window that counts how often its components are listed, with a component that rewrites the
// language file when it is given a text: a translation must use the file as it was when the
// translation began, and list the components once, however many entries the file has.
class ListingWindow : public FakeObject
{
public:
    using FakeObject::FakeObject;
    std::vector<ReflectedObjectPtr> components() const override
    {
        ++listings;
        return FakeObject::components();
    }
    // Mutable because components() is const but still has to count.
    mutable int listings = 0;
};

// A button that replaces the language file as soon as the translator sets one of its texts, that
// is, in the middle of a translation.
class RewritingComponent : public FakeObject
{
public:
    RewritingComponent(QString path, QByteArray replacement)
        : FakeObject(s("TButton"), s("Rewriter"))
        , m_path(std::move(path))
        , m_replacement(std::move(replacement))
    { }
    void setTextValue(const QString &property, const QString &value) override
    {
        // Comes first, so a refused value throws before the file is touched.
        FakeObject::setTextValue(property, value);
        writeBytes(m_path, m_replacement);
    }

private:
    QString m_path;
    QByteArray m_replacement;
};

TEST_F(Translator, ReadsTheFileAndListsTheComponentsOncePerTranslation)
{
    QString text = s("[LngCaptions]\r\nPlay=Wiedergabe\r\nStop=Stopp\r\n[LngControls]\r\n");
    // Fifty entries for one property: the last one, number 49, decides the value, and a listing
    // for each entry would show up clearly in the count.
    for (int i = 0; i < 50; ++i)
        text += s("Last.Hint=Hinweis %1\r\n").arg(i);
    const QString path = write(text);
    m_lang.SetLangFile(path);

    auto window = std::make_shared<ListingWindow>(s("TFormTest"), s("FormTest"));
    window->text(s("Caption"), s("Window"));
    auto rewriter = std::make_shared<RewritingComponent>(path, encodeUtf16Le(s("[LngCaptions]\r\nStop=Halt\r\n")));
    // Filled through text(), which does not pass through setTextValue, so the file is not
    // rewritten during the setup.
    rewriter->text(s("Caption"), s("Play"));
    // Added before the component it should affect: once its caption is set, the file on disk says
    // Halt for Stop, yet the next button must still become Stopp.
    window->add(rewriter);
    auto last = window->add(FakeObject::make(s("TButton"), s("Last")));
    last->text(s("Caption"), s("Stop")).text(s("Hint"), QString());

    m_lang.TranslateForm(window);
    EXPECT_EQ(rewriter->textOf(s("Caption")), s("Wiedergabe"));
    EXPECT_EQ(last->textOf(s("Caption")), s("Stopp"));
    EXPECT_EQ(last->textOf(s("Hint")), s("Hinweis 49"));
    // Leaves room for a second listing; what it rules out is a number that grows with the entries.
    EXPECT_LE(window->listings, 2);
}

// A path, the value to set there and a probe that reads the result back as text, so that one suite
// can cover every kind of property.
struct PathCase
{
    const char *what;
    QString path;
    QString value;
    QString decimalSeparator;
    QString (*probe)(FakeObject &window, FakeObject &label);
    QString expected;
};

QString labelCaption(FakeObject &, FakeObject &label)
{
    return label.textOf(s("Caption"));
}

class ChangeProperty : public Translator, public ::testing::WithParamInterface<PathCase>
{
};

// Calls ChangeProperty directly, without a language file, on a label that has a property of each
// kind, including an object property that is null.
TEST_P(ChangeProperty, SetsAPropertyByPathAndKind)
{
    const PathCase &c = GetParam();
    auto window = makeWindow(s("TFormTest"), s("Window"));
    auto label = window->add(FakeObject::make(s("TLabel"), s("Label5")));
    auto font = std::make_shared<FakeObject>(s("TFont"), QString());
    font->text(s("Name"), s("Arial")).integer(s("Size"), 8).integer(s("Color"), 0).other(s("Style"));
    label->text(s("Caption"), s(" Old ")).text(s("Blank"), s("   ")).integer(s("Tag"), 0);
    label->number(s("Ratio"), 1.0).list(s("Items"), { s("z") }).object(s("Font"), font);
    label->object(s("Action"), nullptr);

    // Set for every case, so the result does not depend on the locale of the machine.
    m_lang.SetDecimalSeparator(c.decimalSeparator);
    m_lang.ChangeProperty(*window, c.path, c.value);
    EXPECT_EQ(c.probe(*window, *label), c.expected) << c.what;
}

QString tag(FakeObject &, FakeObject &l)
{
    return QString::number(l.integerValue(s("Tag")));
}
QString ratio(FakeObject &, FakeObject &l)
{
    return QString::number(l.floatValue(s("Ratio")));
}
// Adds the number of items, because the joined text alone could not tell an empty list from a list
// with one empty item.
QString items(FakeObject &, FakeObject &l)
{
    return l.listValue(s("Items")).join(u'|') + u'/' + QString::number(l.listValue(s("Items")).size());
}

// A text keeps the blanks of the old value, not those of the new one: " Old " set to "  New "
// gives " New ". Where an integer does not parse, Tag reads 0; a float that does not parse leaves
// Ratio at 1. In a list the items are trimmed, an empty one in the middle counts and a trailing
// separator adds nothing, so "a, b,,c," has four. A path that meets a null object, a text or an
// unknown name before its end changes nothing.
INSTANTIATE_TEST_SUITE_P(Kinds, ChangeProperty,
    ::testing::Values(PathCase { "text keeps the blanks of the old text", s("Label5.Caption"), s("  New "), s("."),
                          labelCaption, s(" New ") },
        PathCase { "names without regard to case", s("label5.CAPTION"), s("New"), s("."), labelCaption, s(" New ") },
        PathCase { "a blank old text counts as trailing blanks", s("Label5.Blank"), s("New"), s("."),
            [](FakeObject &, FakeObject &l) { return l.textOf(s("Blank")); }, s("New   ") },
        PathCase { "integer", s("Label5.Tag"), s("12"), s("."), tag, s("12") },
        PathCase { "negative integer", s("Label5.Tag"), s("-3"), s("."), tag, s("-3") },
        PathCase { "integer with a letter", s("Label5.Tag"), s("12a"), s("."), tag, s("0") },
        PathCase { "integer too large", s("Label5.Tag"), s("99999999999999999999"), s("."), tag, s("0") },
        PathCase { "empty integer", s("Label5.Tag"), s(""), s("."), tag, s("0") },
        PathCase {
            "1.5 is read as 1,5 where , separates decimals", s("Label5.Ratio"), s("1.5"), s(","), ratio, s("1.5") },
        PathCase { "1.5 is no number where . separates decimals", s("Label5.Ratio"), s("1.5"), s("."), ratio, s("1") },
        PathCase { "a whole number converts anywhere", s("Label5.Ratio"), s("2"), s("."), ratio, s("2") },
        PathCase { "no grouping", s("Label5.Ratio"), s("1,5"), s("."), ratio, s("1") },
        PathCase { "no infinity", s("Label5.Ratio"), s("inf"), s(","), ratio, s("1") },
        PathCase { "list with empty item and trailing separator", s("Label5.Items"), s("a, b,,c,"), s("."), items,
            s("a|b||c/4") },
        PathCase { "list of one", s("Label5.Items"), s(" x "), s("."), items, s("x/1") },
        PathCase { "empty list", s("Label5.Items"), s(""), s("."), items, s("/0") },
        PathCase { "nested object of a component", s("Label5.Font.Size"), s("12"), s("."),
            [](FakeObject &,
                FakeObject &l) { return QString::number(l.get(s("Font")).object->integerValue(s("Size"))); },
            s("12") },
        PathCase { "other kinds are not set", s("Label5.Font.Style"), s("[fsBold]"), s("."),
            [](FakeObject &, FakeObject &l) { return l.get(s("Font")).object->textOf(s("Style")); }, s("") },
        PathCase { "an empty object property ends the path", s("Label5.Action.Caption"), s("x"), s("."), labelCaption,
            s(" Old ") },
        PathCase { "a text is no object", s("Label5.Caption.Caption"), s("x"), s("."), labelCaption, s(" Old ") },
        PathCase { "an unknown first name is looked up on the window", s("Nobody.Caption"), s("x"), s("."),
            [](FakeObject &w, FakeObject &) { return w.textOf(s("Caption")); }, s("Window") },
        PathCase { "the window's own property", s("Caption"), s("Fenster"), s("."),
            [](FakeObject &w, FakeObject &) { return w.textOf(s("Caption")); }, s("Fenster") },
        PathCase { "a component is no property", s("Label5"), s("x"), s("."), labelCaption, s(" Old ") }));

TEST_F(Translator, SplitsListValuesAtTheSeparatorAsGiven)
{
    auto window = makeWindow(s("TFormTest"), s("Window"));
    window->list(s("Items"), {});
    // The separator is matched whole, blanks included: "a | b|c | " splits into "a" and "b|c", and
    // the one at the end adds no item.
    m_lang.SetSeparator(s(" | "));
    m_lang.ChangeProperty(*window, s("Items"), s("a | b|c | "));
    EXPECT_EQ(window->listValue(s("Items")), (QStringList { s("a"), s("b|c") }));
}

TEST(TLangChangerSettings, KeepsDefaultsAndRestoresThemForBlankValues)
{
    TLangChanger lang;
    EXPECT_EQ(lang.Separator(), s(","));
    EXPECT_EQ(lang.LngPostfix(), s("_lng"));
    EXPECT_EQ(lang.ExcludeProperties(), (QStringList { s("Category"), s("DefaultExt") }));
    EXPECT_TRUE(lang.LangFile().isEmpty());

    // A separator keeps its surrounding blanks as long as it has some other character.
    lang.SetSeparator(s(" ; "));
    lang.SetLngPostfix(s("_x"));
    EXPECT_EQ(lang.Separator(), s(" ; "));
    EXPECT_EQ(lang.LngPostfix(), s("_x"));
    // Blanks alone count as no value and bring the default back, as the null postfix does.
    lang.SetSeparator(s(" \t"));
    lang.SetLngPostfix(QString());
    EXPECT_EQ(lang.Separator(), s(","));
    EXPECT_EQ(lang.LngPostfix(), s("_lng"));
}

TEST(TLangChangerHelpers, EscapesOnlyTheCrLfPair)
{
    // Lone CR and lone LF are left as they are, so they cannot be confused with an escaped pair.
    EXPECT_EQ(TLangChanger::RemoveEnter(s("a\r\nb\rc\nd\r\n")), s("a{\\n}b\rc\nd{\\n}"));
    // The marker is matched with case: {\N} is ordinary text and stays.
    EXPECT_EQ(TLangChanger::RestoreEnter(s("a{\\n}b{\\N}{\\n}")), s("a\r\nb{\\N}\r\n"));
    FakeObject object(s("TLabel"), s("Label1"));
    object.list(s("Items"), {});
    // Property names are found without regard to case, although the fake stores them with it; an
    // unknown name gives no value at all rather than the kind Other.
    EXPECT_EQ(TLangChanger::GetPropertyType(object, s("items")), PropertyKind::TextList);
    EXPECT_EQ(TLangChanger::GetPropertyType(object, s("Nothing")), std::nullopt);
}

struct MessageCase
{
    const char *what;
    QString message;
    QString expected;
};

class MessageLookup : public Translator, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(MessageLookup, SearchesMessagesThenCaptions)
{
    const MessageCase &c = GetParam();
    // Pause and #Stop stand in both sections with different values, so the result shows which
    // section was used.
    use(s("[LngCaptions]\r\nPlay=Wiedergabe\r\n#Stop=Halt\r\nPause=Pause-C\r\n"
          "[Messages]\r\nPause=Pause-M\r\nScreenshot is saved to=Bild gespeichert unter\r\n"
          "Two{\\n}lines=Zwei{\\n}Zeilen\r\n#Stop=Halt-M\r\n"));
    EXPECT_EQ(m_lang.TranslateMessage(c.message), c.expected) << c.what;
    // The free function takes the path of the file and has to agree with the method in every case.
    EXPECT_EQ(LngTranslateMessage(m_lang.LangFile(), c.message), c.expected) << c.what;
}

// "pause" finds Pause in Messages first and never gets to the caption. "#Stop" is a comment among
// the captions but an ordinary key among the messages, hence Halt-M. A text without an entry comes
// back exactly as passed, with its blanks and line breaks.
INSTANTIATE_TEST_SUITE_P(Order, MessageLookup,
    ::testing::Values(MessageCase { "caption fallback", s("Play"), s("Wiedergabe") },
        MessageCase { "blanks kept", s(" Play \t"), s(" Wiedergabe \t") },
        MessageCase { "messages first", s("pause"), s("Pause-M") },
        MessageCase { "no comments among captions", s("#Stop"), s("Halt-M") },
        MessageCase { "line breaks", s("Two\r\nlines"), s("Zwei\r\nZeilen") },
        MessageCase { "unknown text comes back as passed", s(" Not\r\nhere\n "), s(" Not\r\nhere\n ") },
        MessageCase { "only blanks", s(" \r\n"), s(" \r\n") }, MessageCase { "empty", s(""), s("") }));

TEST_F(Translator, FillsLinesFromAMultiLineSection)
{
    // The lines are stored as keys with nothing after the equals sign; those written without one
    // get it when the file is set. {ENTER} in any case stands for an empty line, {\n} for a break
    // within a line, and a repeated line must not be merged with the first.
    use(s("[Help]\r\nFirst line\r\n{ENTER}=\r\nSecond{\\n}part=\r\n{enter}\r\nFirst line\r\n"));
    QStringList lines { s("old") };
    m_lang.TranslateStrings(lines, s("help"));
    EXPECT_EQ(lines, (QStringList { s("First line"), s(""), s("Second\r\npart"), s(""), s("First line") }));

    // Without a file the old lines stay, but their markers are still resolved.
    TLangChanger none;
    QStringList kept { s("a{\\n}b"), s("{Enter}") };
    none.TranslateStrings(kept, s("Help"));
    EXPECT_EQ(kept, (QStringList { s("a\r\nb"), s("") }));
}

TEST_F(Translator, NormalisesKeylessLinesIntoTheFile)
{
    const QString path = m_dir.filePath(s("Test.lng"));
    // "Hello" has no equals sign, so the whole file is rewritten: the key gets one, the line ends
    // become CR LF and the text becomes UTF-16.
    writeBytes(path, QByteArray("[Help]\nHello\n"));
    m_lang.SetLangFile(path);
    EXPECT_EQ(readBytes(path), encodeUtf16Le(s("[Help]\r\nHello=\r\n")));
}

TEST_F(Translator, LeavesAFileWithoutKeylessLinesUntouched)
{
    const QString path = m_dir.filePath(s("Test.lng"));
    // A comment, an empty line and complete entries need no rewriting, so even the plain LF line
    // ends and the single-byte text survive.
    const QByteArray original("[Help]\n; note=comment\n\na=1\n[x]\n");
    writeBytes(path, original);
    m_lang.SetLangFile(path);
    EXPECT_EQ(readBytes(path), original);
}

TEST_F(Translator, DoesNotReadTheSamePathAgain)
{
    const QString path = write(s("[A]\r\na=1\r\n"));
    m_lang.SetLangFile(path);
    // Now the file has a line without a key, but setting the path already in use must not
    // normalise it.
    writeBytes(path, QByteArray("[A]\nHello\n"));
    m_lang.SetLangFile(path);
    EXPECT_EQ(readBytes(path), QByteArray("[A]\nHello\n"));

    // The blanks make it count as a new path, so the file is normalised this time; LangFile() then
    // reports the path without them.
    m_lang.SetLangFile(u' ' + path + u'\t');
    EXPECT_EQ(m_lang.LangFile(), path);
    EXPECT_EQ(readBytes(path), encodeUtf16Le(s("[A]\r\nHello=\r\n")));
}

// Without write permission (dropped in a child process when the tests run as root, who may
// write anywhere) the file must stay as it is while the translator works from its normalised
// text.
TEST_F(Translator, NormalisesInMemoryWhenTheFileCannotBeWritten)
{
    const QString path = m_dir.filePath(s("German.lng"));
    const QByteArray original = encodeUtf16Le(s("[LngCaptions]\r\nPlay\r\n[Help]\r\nHello\r\n"));
    writeBytes(path, original);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    // The folder loses its write permission too, so that the file can neither be written nor
    // replaced by a new one beside it. Everyone may still read, which the child needs after giving
    // up root.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0555), 0);

    // The fast style forks right here, so the child works on the folder just prepared; the other
    // style would start the test program again.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The group is dropped before the user, because afterwards the process may no longer change
    // it. Exit code 2 means the rights could not be dropped and 1 means a wrong result. _Exit runs
    // no destructors, so the child does not delete the folder of its parent. "Play" has no equals
    // sign and is normalised to a key with an empty value, which is why its message is empty.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            TLangChanger lang;
            lang.SetLangFile(path);
            QStringList lines;
            lang.TranslateStrings(lines, s("Help"));
            const bool ok = lang.LangFile() == path && readBytes(path) == original
                && lang.TranslateMessage(s("Play")).isEmpty() && lines == QStringList { s("Hello") };
            std::fprintf(stderr, ok ? "normalised in memory\n" : "wrong\n");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "normalised in memory");
    // Gives the permission back so that the temporary folder can be removed with its contents.
    chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
}

} // namespace
