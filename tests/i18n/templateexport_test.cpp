// The template export on windows made of fake objects: what is written under which key, what
// is left out, how the file is rewritten and what a failure leaves behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exceptions.h"
#include "fakeobject.h"
#include "langchanger.h"
#include "langfile.h"

namespace
{

using stillmark::i18n::encodeUtf16Le;
using stillmark::i18n::ExportTemplate;
using stillmark::i18n::InvalidArgument;
using stillmark::i18n::LangFile;
using stillmark::i18n::ReflectedObjectPtr;
using stillmark::i18n::RuntimeError;
using stillmark::i18n::skFloatProperties;
using stillmark::i18n::skIntegerProperties;
using stillmark::i18n::skStringProperties;
using stillmark::i18n::TemplateDialog;
using stillmark::i18n::TLangChanger;
using stillmark::i18n::TSaveKindsProperties;
using stillmark::i18n::testing::FakeObject;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Reads UTF-16 with the low byte first, so 0x41 0x00 becomes 0x0041, the letter A. The bytes must
// begin with FF FE, which is not part of the result; otherwise a fixed text comes back that shows
// up in the failed comparison. An odd last byte is ignored.
QString decode(const QByteArray &bytes)
{
    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE)
        return s("<no byte-order mark>");
    QString text;
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return text;
}

std::shared_ptr<FakeObject> font(qint64 size)
{
    auto f = std::make_shared<FakeObject>(s("TFont"), s("Arial"));
    f->integer(s("Size"), size).integer(s("Color"), 0).other(s("Style"));
    return f;
}

// The name is the class without its first letter, so TFormEdit gives FormEdit, the first part of
// its keys. The hint is empty and the font has no text among the properties added, so an export of
// strings gets only Caption from a bare window.
std::shared_ptr<FakeObject> window(const QString &className, const QString &caption)
{
    auto w = FakeObject::make(className, className.mid(1));
    w->text(s("Caption"), caption).text(s("Hint"), QString()).object(s("Font"), font(8));
    return w;
}

// A FakeObject that runs a step when its properties are first listed, in the middle of an export.
class Tripwire : public FakeObject
{
public:
    // The step lets a test change the disk while an export is under way, at the moment this
    // component's turn comes.
    Tripwire(const QString &name, std::function<void()> step)
        : FakeObject(s("TLabel"), name)
        , m_step(std::move(step))
    { }
    std::vector<stillmark::i18n::PropertyInfo> properties() const override
    {
        // Takes the step out before calling it, so it runs once even if the step itself or a later
        // pass lists the properties again.
        if (m_step)
            std::exchange(m_step, nullptr)();
        return FakeObject::properties();
    }

private:
    mutable std::function<void()> m_step;
};

class TemplateExport : public ::testing::Test
{
protected:
    void SetUp() override { m_lang.SetTemplateFile(path()); }

    QString path() const { return m_dir.filePath(s("Native.lng")); }
    // An unopenable file gives a fixed word instead of an empty text, so a failed comparison tells
    // the two apart.
    QString fileText() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? decode(f.readAll()) : s("<missing>");
    }
    void writeFile(const QString &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(encodeUtf16Le(text));
    }
    void save(const ReflectedObjectPtr &form, TSaveKindsProperties kinds = skStringProperties)
    {
        m_lang.SaveProperties(form, kinds);
    }

    // Declared before m_lang and therefore destroyed after it, so the folder outlives the object
    // that writes into it.
    QTemporaryDir m_dir;
    TLangChanger m_lang;
};

TEST_F(TemplateExport, WritesWindowComponentsAndNestedObjectsUnderTheirPaths)
{
    auto form = window(s("TFormOptions"), s("Options"));
    auto skin = form->add(FakeObject::make(s("TCheckBox"), s("CheckBoxSkin")));
    // Written without the outer blanks, as "Use Skin". The line break in the hint becomes {\n},
    // because an entry has to stay on one line.
    skin->text(s("Caption"), s("  Use Skin ")).text(s("Hint"), s("Line one\r\nLine two"));
    // Has no name of its own; the property that holds it supplies that part of the key, as in
    // CheckBoxSkin.Constraints.Caption.
    auto inner = std::make_shared<FakeObject>(s("TSizeConstraints"), QString());
    inner->text(s("Caption"), s("Deep"));
    skin->object(s("Constraints"), inner);
    // The ending _lng sends the entry to [LngControls], where the key has no window name. The
    // font's size and colour are integers and are not written by an export of strings.
    auto ok = form->add(FakeObject::make(s("TButton"), s("ButtonOK_lng")));
    ok->text(s("Caption"), s("OK")).object(s("Font"), font(10));
    form->add(FakeObject::make(s("TButton"), s("Browser")))->text(s("Caption"), s("web")).webBrowser = true;

    save(form);

    EXPECT_EQ(fileText(),
        s("[Translations]\r\n"
          "FormOptions.Caption=Options\r\n"
          "FormOptions.CheckBoxSkin.Caption=Use Skin\r\n"
          "FormOptions.CheckBoxSkin.Constraints.Caption=Deep\r\n"
          "FormOptions.CheckBoxSkin.Hint=Line one{\\n}Line two\r\n"
          "\r\n"
          "[LngControls]\r\n"
          "ButtonOK_lng.Caption=OK\r\n"
          "\r\n"));
}

TEST_F(TemplateExport, WritesIntegersAndFloatsOnlyWhenAskedAndNeverANameOrAnExcludedProperty)
{
    auto form = window(s("TFormSetPosition"), s("Set Position"));
    auto edit = form->add(FakeObject::make(s("TSpinEdit"), s("EditHours")));
    edit->integer(s("MaxValue"), 0).number(s("Increment"), 0.25).text(s("category"), s("Misc"));
    edit->text(s("DefaultExt"), s("jpg"));
    // Applies to floats, so 0.25 is written as 0,25.
    m_lang.SetDecimalSeparator(s(","));

    save(form, skIntegerProperties | skFloatProperties);

    const LangFile file = LangFile::load(path());
    // The window's Caption is absent because texts were not asked for. MaxValue is 0 and still
    // gets an entry: only blank texts are left out, not zero numbers.
    EXPECT_EQ(file.keys(s("Translations")),
        (QStringList { s("FormSetPosition.Font.Color"), s("FormSetPosition.Font.Size"),
            s("FormSetPosition.EditHours.Increment"), s("FormSetPosition.EditHours.MaxValue") }));
    EXPECT_EQ(file.value(s("Translations"), s("FormSetPosition.EditHours.Increment")), s("0,25"));
    EXPECT_EQ(file.value(s("Translations"), s("FormSetPosition.EditHours.MaxValue")), s("0"));

    // Texts as well now: the font's Name and the component's Name stay out, and so does
    // every property the exclusion list names, in any letter case.
    save(form, skStringProperties | skIntegerProperties);
    for (const QString &key : LangFile::load(path()).keys(s("Translations"))) {
        EXPECT_FALSE(key.endsWith(s(".Name"))) << key.toStdString();
        EXPECT_FALSE(key.contains(s("category"), Qt::CaseInsensitive)) << key.toStdString();
        EXPECT_FALSE(key.contains(s("DefaultExt"))) << key.toStdString();
    }
}

TEST_F(TemplateExport, LeavesOutBlankTextsAndTheCaptionAndHintOfAnObjectWithAnAction)
{
    auto form = window(s("TForm_Stillmark"), s("Stillmark"));
    auto action = FakeObject::make(s("TAction"), s("ActionPlay"));
    action->text(s("Caption"), s("Play"));
    form->add(action);
    auto withAction = form->add(FakeObject::make(s("TMenuItem"), s("Play1")));
    withAction->text(s("Caption"), s("Play")).text(s("Hint"), s("Plays")).text(s("ShortCut"), s("Space"));
    // With an action set, Caption and Hint are left out and only ShortCut remains; the action's
    // text is written once, under ActionPlay. On Stop1 the Action property exists but is null,
    // which counts as no action, so its caption is written.
    withAction->object(s("Action"), action);
    auto unset = form->add(FakeObject::make(s("TMenuItem"), s("Stop1")));
    unset->text(s("Caption"), s("Stop")).object(s("Action"), nullptr);
    auto blank = form->add(FakeObject::make(s("TLabel"), s("Label1")));
    blank->text(s("Caption"), s(" \t\r\n ")).text(s("Hint"), QString());

    save(form);

    const LangFile file = LangFile::load(path());
    EXPECT_EQ(file.keys(s("Translations")),
        (QStringList { s("Form_Stillmark.Caption"), s("Form_Stillmark.ActionPlay.Caption"),
            s("Form_Stillmark.Play1.ShortCut"), s("Form_Stillmark.Stop1.Caption") }));
}

TEST_F(TemplateExport, LeavesOutTextsThatACaptionEntryCoversExceptInSharedComponents)
{
    // The entry ok covers the text OK because letter case is ignored, and so the window's caption
    // is left out too. The line with # is kept in the file but covers nothing, so Cancel is
    // written.
    writeFile(s("[LngCaptions]\r\nok=Gut\r\n#Cancel=x\r\n"));
    auto help = window(s("TFormHelp"), s("OK"));
    help->add(FakeObject::make(s("TButton"), s("OKButton")))->text(s("Caption"), s("OK"));
    help->add(FakeObject::make(s("TButton"), s("CancelButton")))->text(s("Caption"), s("Cancel"));
    // Has the same text as OKButton but is still written, since a component ending in _lng is
    // exempt from the check against LngCaptions.
    help->add(FakeObject::make(s("TButton"), s("Close_lng")))->text(s("Caption"), s("OK"));

    save(help);

    EXPECT_EQ(fileText(),
        s("[LngCaptions]\r\nok=Gut\r\n#Cancel=x\r\n\r\n"
          "[Translations]\r\nFormHelp.CancelButton.Caption=Cancel\r\n\r\n"
          "[LngControls]\r\nClose_lng.Caption=OK\r\n\r\n"));
}

TEST_F(TemplateExport, RewritesTheFileKeepingEntriesAndSectionsItDoesNotWrite)
{
    // The stray line and the comment are dropped by the rewrite. The lower-case entry with blanks
    // is recognised as FormRecom.Caption and replaced, not doubled. Gone belongs to no component
    // of this window and stays, as does [Messages].
    writeFile(s("stray line\r\n[Translations]\r\n; a comment\r\n  formrecom.caption  =  Old  \r\n"
                "FormRecom.Gone.Caption=Removed\r\n\r\n[Messages]\r\nPlay=Spielen\r\n"));
    auto recom = window(s("TFormRecom"), s("Recommendations"));
    recom->add(FakeObject::make(s("TLabel"), s("LabelSee")))->text(s("Caption"), s("You can find this dialog"));

    save(recom);
    const QString once = fileText();
    EXPECT_EQ(once,
        s("[Translations]\r\nFormRecom.Caption=Recommendations\r\nFormRecom.Gone.Caption=Removed\r\n"
          "FormRecom.LabelSee.Caption=You can find this dialog\r\n\r\n"
          "[Messages]\r\nPlay=Spielen\r\n\r\n"));

    // A second export must find its own entries again and leave the text as it is, without adding
    // lines.
    save(recom);
    EXPECT_EQ(fileText(), once);
}

TEST_F(TemplateExport, FollowsOwnedObjectsButNeitherOtherComponentsNorACycle)
{
    auto form = window(s("TFormEdit"), s("Editing"));
    auto menu = form->add(FakeObject::make(s("TPopupMenu"), s("PopupMenu1")));
    menu->text(s("Caption"), s("Menu"));
    auto view = form->add(FakeObject::make(s("TImageEnView"), s("ImageEnView1")));
    // The menu is a component of the form, so it is exported under its own name and not again
    // below ImageEnView1.
    view->object(s("PopupMenu"), menu);
    // Two nameless objects that refer to each other. The export goes from a to b and stops where
    // Next leads back to a, so the longest key has Next in it once; without that stop it would go
    // round forever.
    auto a = std::make_shared<FakeObject>(s("TScrollBar"), QString());
    auto b = std::make_shared<FakeObject>(s("TScrollBar"), QString());
    a->text(s("Caption"), s("A")).object(s("Next"), b);
    b->text(s("Caption"), s("B")).object(s("Next"), a);
    view->object(s("HorzScrollBar"), a);

    save(form);

    const LangFile file = LangFile::load(path());
    EXPECT_EQ(file.keys(s("Translations")),
        (QStringList { s("FormEdit.Caption"), s("FormEdit.PopupMenu1.Caption"),
            s("FormEdit.ImageEnView1.HorzScrollBar.Caption"), s("FormEdit.ImageEnView1.HorzScrollBar.Next.Caption") }));
    a->object(s("Next"), nullptr); // the fakes hold each other
}

TEST_F(TemplateExport, WritesItemListsThatReadBackAsTheSameItems)
{
    auto form = window(s("TFormFindFrame"), s("Find Frame"));
    // The empty last item takes a comma of its own: "Backward,Forward,," reads back as three
    // items, while a plain split at the commas would give four.
    form->add(FakeObject::make(s("TComboBox"), s("ComboBoxFrameDir")))
        ->list(s("Items"), { s("Backward"), s("Forward"), QString() });
    form->add(FakeObject::make(s("TComboBox"), s("BoxMenu")))->list(s("Items"), { s("Title"), s("Root") });
    // Commas separate items, so the one inside "Hello, world" would split that line on reading. No
    // key is expected for this list, nor for the empty one below.
    form->add(FakeObject::make(s("TMemo"), s("Memo1")))->list(s("Lines"), { s("Hello, world"), s("Bye") });
    form->add(FakeObject::make(s("TComboBox"), s("Empty")))->list(s("Items"), {});

    save(form);

    const LangFile file = LangFile::load(path());
    EXPECT_EQ(file.keys(s("Translations")),
        (QStringList {
            s("FormFindFrame.Caption"), s("FormFindFrame.ComboBoxFrameDir.Items"), s("FormFindFrame.BoxMenu.Items") }));
    EXPECT_EQ(file.value(s("Translations"), s("FormFindFrame.ComboBoxFrameDir.Items")), s("Backward,Forward,,"));

    // What the template holds sets the same items again.
    auto other = window(s("TFormFindFrame"), s("x"));
    auto combo = other->add(FakeObject::make(s("TComboBox"), s("ComboBoxFrameDir")));
    // Starts empty, so the items found at the end can only have come from the file.
    combo->list(s("Items"), {});
    m_lang.SetLangFile(path());
    m_lang.TranslateForm(other);
    EXPECT_EQ(combo->get(s("Items")).list, (QStringList { s("Backward"), s("Forward"), QString() }));
}

TEST_F(TemplateExport, AskedForNoKindsWritesNothingAndSaysSo)
{
    // Written out because EXPECT_THROW does not look at the message. FAIL is reached only if save
    // returns without an error.
    try {
        save(window(s("TFormHelp"), s("Help")), {});
        FAIL() << "no error";
    } catch (const InvalidArgument &e) {
        EXPECT_STREQ(e.what(), "Filter is not defined");
    }
    EXPECT_FALSE(QFile::exists(path()));
}

// The template's folder disappears (a symbolic link removed) while the second component is
// being read: the export ends there with an error, and the file keeps what came before.
TEST_F(TemplateExport, AnUnwritableFileEndsTheExportKeepingWhatWasWritten)
{
    // The template is addressed through the link, but its bytes are in the folder real, where they
    // can still be read once the link is gone.
    QDir().mkpath(m_dir.filePath(s("real")));
    ASSERT_TRUE(QFile::link(m_dir.filePath(s("real")), m_dir.filePath(s("link"))));
    m_lang.SetTemplateFile(m_dir.filePath(s("link/Native.lng")));
    auto form = window(s("TFormRecom"), s("Recommendations"));
    form->add(FakeObject::make(s("TLabel"), s("Label1")))->text(s("Caption"), s("First"));
    // QFile::remove deletes the link and not the folder behind it. The entries of the window and
    // of Label1 must be on disk by now, so the export has to write as it goes: anything held back
    // until the end would be lost.
    auto trip = std::make_shared<Tripwire>(s("Label2"), [this] { QFile::remove(m_dir.filePath(s("link"))); });
    trip->text(s("Caption"), s("Second"));
    form->add(trip);

    EXPECT_THROW(save(form), RuntimeError);
    const LangFile file = LangFile::load(m_dir.filePath(s("real/Native.lng")));
    EXPECT_EQ(file.keys(s("Translations")), (QStringList { s("FormRecom.Caption"), s("FormRecom.Label1.Caption") }));
}

// Without read permission (dropped in a child process when the tests run as root, who may read
// anything) the template must not be replaced by what one export writes.
TEST_F(TemplateExport, LeavesATemplateItCannotReadAsItIs)
{
    const QString text = s("[LngCaptions]\r\nPlay=Spielen\r\n");
    writeFile(text);
    const QByteArray original = encodeUtf16Le(text);
    ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0), 0);
    // The child may run as another user and must be able to enter the folder and replace files in
    // it. That leaves the unreadable template as the cause of the refusal.
    ASSERT_EQ(chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);

    // The fast style forks right here, so the child sees the folder and file prepared above. The
    // threadsafe style would start the test again in a new process.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The group is changed first, because after giving up root the process could no longer change
    // it. _Exit skips destructors, so the child does not remove the temporary folder the parent
    // still uses. Exit code 1 means the template was overwritten, 2 that root could not be given
    // up.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(2);
            bool refused = false;
            try {
                save(window(s("TFormHelp"), s("Help")));
            } catch (const RuntimeError &) {
                refused = true;
            }
            std::fprintf(stderr, refused ? "refused\n" : "overwritten\n");
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "refused");
    // Permissions are restored before the parent reads the file and before m_dir clears the folder
    // away.
    chmod(QFile::encodeName(path()).constData(), 0644);
    chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
}

TEST_F(TemplateExport, ExportsTheMainWindowThenEachDialogInOrderUntilOneCannotBeMade)
{
    auto main = window(s("TForm_Stillmark"), s("Stillmark"));
    QStringList made;
    // Makes a dialog step that either throws at once or notes its class and hands a new window to
    // saveWindow. Since a failing step throws before the note, made lists only dialogs that were
    // really built. mid(5) drops TForm, so TFormEdit has the caption Edit.
    auto dialog = [&made](const char *className, bool fails) -> TemplateDialog {
        return [&made, className, fails](const std::function<void(const ReflectedObjectPtr &)> &saveWindow) {
            if (fails)
                throw std::runtime_error("no help text");
            made << s(className);
            saveWindow(window(s(className), s(className).mid(5)));
        };
    };

    // The third step throws, so TFormRecom after it must not be made. The error reaches the caller
    // unchanged in type, and the entries of the main window and the two earlier dialogs stay in
    // the file.
    EXPECT_THROW(ExportTemplate(m_lang, main,
                     { dialog("TFormEdit", false), dialog("TFormOptions", false), dialog("TFormHelp", true),
                         dialog("TFormRecom", false) }),
        std::runtime_error);

    EXPECT_EQ(made, (QStringList { s("TFormEdit"), s("TFormOptions") }));
    EXPECT_EQ(LangFile::load(path()).keys(s("Translations")),
        (QStringList { s("Form_Stillmark.Caption"), s("FormEdit.Caption"), s("FormOptions.Caption") }));
}

} // namespace
