/*
 * Builds the help, about and recommendation dialogs and checks their looks, texts and links from
 * outside. Components are found by object name, the same names a language file would address, so
 * renaming a widget breaks these tests. Link clicks go to a recorder passed in as the URL opener,
 * and the tests compare the recorded addresses in click order. Geometry is checked against fixed
 * design sizes, and each dialog must close as accepted through its OK button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "formabout.h"
#include "formhelp.h"
#include "formrecom.h"
#include "helptext.h"

namespace
{

// The caption a language file would address for a component.
QString captionOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    // Other widget types yield a null string, so the component tables give no caption for them.
    return QString();
}

struct Component
{
    const char *name;
    // A null caption means that only the existence of the component is checked, as for images, the
    // memo and texts that are tested separately.
    const char *caption;
};

void expectComponents(const QDialog &dialog, std::initializer_list<Component> components)
{
    for (const Component &c : components) {
        const auto *widget = dialog.findChild<QWidget *>(QString::fromLatin1(c.name));
        // A failed ASSERT leaves only this helper: the remaining components are skipped, but the
        // calling test goes on.
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.caption) {
            EXPECT_EQ(captionOf(widget), QString::fromUtf8(c.caption)) << c.name;
        }
    }
}

QLabel *label(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QString::fromLatin1(name));
}

void clickCenter(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Records what a dialog asks to open instead of starting a browser or mail program.
class OpenedUrls
{
public:
    // The returned function points back to this recorder, so no link may be clicked once the
    // recorder is gone.
    UrlOpener opener()
    {
        return [this](const QUrl &url) {
            m_urls.push_back(url);
            return false;
        };
    }
    const QList<QUrl> &urls() const { return m_urls; }

private:
    QList<QUrl> m_urls;
};

// The four addresses all differ, so a link that opens the wrong one shows up in the comparison.
// Fields not set here keep their defaults.
LinkSettings testLinks()
{
    LinkSettings links;
    links.homePage = QStringLiteral("https://www.example.net/");
    links.supportMail = QStringLiteral("desk@example.net");
    links.decryptionPackagePage = QStringLiteral("https://packages.example.net/libdvd-pkg");
    links.encryptedDiscsHelpPage = QStringLiteral("https://www.example.net/help/encrypted");
    return links;
}

void expectLinkLook(const QLabel *link, bool bold)
{
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->font().bold(), bold);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

// Call this last in a test, because it shows the dialog and leaves it closed. It also requires the
// button to be the default one, which Enter presses.
void expectOkCloses(QDialog &dialog, const char *button)
{
    dialog.show();
    auto *ok = dialog.findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(FormHelpTest, HasItsNamedComponentsAndCaptions)
{
    TFormHelp help(QStringLiteral("English"), LinkSettings());
    EXPECT_EQ(help.objectName(), QStringLiteral("FormHelp"));
    EXPECT_STREQ(help.metaObject()->className(), "TFormHelp");
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help"));
    EXPECT_EQ(help.size(), QSize(608, 689));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(help.minimumSize(), help.maximumSize());
    expectComponents(help, { { "GroupBoxUse", "How to use" }, { "Memo1", nullptr }, { "OKButton", "OK" } });

    const auto *memo = help.findChild<QTextEdit *>(QStringLiteral("Memo1"));
    EXPECT_EQ(memo->size(), QSize(572, 603));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(memo->acceptRichText());
    // English has no help file of its own, so the built-in lines are expected here.
    EXPECT_EQ(help.lines(), builtInHelpLines(LinkSettings()));
    expectOkCloses(help, "OKButton");
}

TEST(FormHelpTest, ReadsTheHelpFileFromTheProgramsFolderNotTheCurrentFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The decoy has the very name the dialog looks for. If the dialog resolved that name against
    // the current folder, its lines would be the decoy's.
    QFile decoy(elsewhere.filePath(QStringLiteral("russian_help.txt")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("decoy in the current folder\n");
    decoy.close();

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    TFormHelp help(QStringLiteral("Russian"), LinkSettings());
    // The current folder belongs to the whole process. It is put back before the next assertion
    // that could end the test early, so later tests do not start in a temporary folder that has
    // been deleted.
    QDir::setCurrent(previous);

    const std::optional<QStringList> shipped = readHelpFile(QStringLiteral(STILLMARK_BIN_DIR "/russian_help.txt"));
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(help.lines(), *shipped);
}

TEST(FormHelpTest, ShowsTheBuiltInTextWhenTheHelpFileIsMissing)
{
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    const LinkSettings links = testLinks();

    // German does have a help file name, so it is the empty folder that forces the fallback, and
    // the built-in text must still carry the configured addresses.
    TFormHelp help(QStringLiteral("German"), links, emptyFolder.path());
    EXPECT_EQ(help.lines(), builtInHelpLines(links));
}

TEST(FormAboutTest, HasItsNamedComponentsVersionYearAndAddresses)
{
    const LinkSettings links = testLinks();
    TFormAbout about(QStringLiteral("1.2.3.4"), links);
    EXPECT_EQ(about.objectName(), QStringLiteral("FormAbout"));
    EXPECT_STREQ(about.metaObject()->className(), "TFormAbout");
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.size(), QSize(373, 505));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinMaxButtonsHint);

    expectComponents(about,
        { { "Image1", nullptr }, { "Label1", "Product Name :" }, { "Label2", "Stillmark" }, { "Label3", "Version :" },
            { "Label4", "1.2.3.4" }, { "Label5", nullptr }, { "Label6", nullptr }, { "Label8", "Home Page :" },
            { "Label7", "https://www.example.net/" }, { "Label10", "Support :" }, { "Label9", "desk@example.net" },
            { "BitBtnOk", "OK" } });
    EXPECT_EQ(label(about, "Image1")->size(), QSize(341, 196));
    EXPECT_FALSE(label(about, "Image1")->pixmap().isNull());
    EXPECT_TRUE(label(about, "Label2")->font().bold());
    EXPECT_TRUE(label(about, "Label4")->font().bold());
    // The expected year is taken from today's date, so the check does not go stale when the year
    // changes.
    EXPECT_TRUE(label(about, "Label5")->text().endsWith(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(label(about, "Label6")->text().isEmpty());
    expectLinkLook(label(about, "Label7"), true);
    expectLinkLook(label(about, "Label9"), true);
    expectOkCloses(about, "BitBtnOk");
}

TEST(FormAboutTest, LinksOpenTheHomePageWithVersionAndAMailToSupport)
{
    const LinkSettings links = testLinks();
    TFormAbout about(QStringLiteral("1.2.3.4"), links);
    OpenedUrls opened;
    about.setUrlOpener(opened.opener());
    about.show();

    clickCenter(label(about, "Label7"));
    clickCenter(label(about, "Label9"));
    // Label8 is only the caption in front of the link. Clicking it must add nothing, which is why
    // two addresses are expected after three clicks.
    clickCenter(label(about, "Label8"));

    EXPECT_EQ(opened.urls(),
        (QList<QUrl> {
            homePageUrl(links, QStringLiteral("1.2.3.4")), supportMailUrl(links, QStringLiteral("1.2.3.4")) }));
    // The exact bytes matter to mail programs: the spaces become %20 and the parentheses %28 and
    // %29, while the dots of the version stay as they are.
    EXPECT_EQ(opened.urls().value(1).toEncoded(),
        QByteArray("mailto:desk@example.net?subject=Feedback%20%28Stillmark%201.2.3.4%29"));
}

TEST(FormRecomTest, HasItsNamedComponentsAndCaptions)
{
    // The second argument says whether the decryption library is present, and it selects the
    // wording of Label1.
    TFormRecom recom { LinkSettings(), false };
    EXPECT_EQ(recom.objectName(), QStringLiteral("FormRecom"));
    EXPECT_STREQ(recom.metaObject()->className(), "TFormRecom");
    EXPECT_EQ(recom.windowTitle(), QStringLiteral("Recommendations"));
    EXPECT_EQ(recom.size(), QSize(462, 286));
    EXPECT_EQ(recom.minimumSize(), recom.maximumSize());
    expectComponents(recom,
        { { "GroupBox1", "[ 1 ]" },
            { "Label1",
                "Encrypted DVDs need the decryption library libdvdcss, which is not installed. Install its package, or "
                "read the help on encrypted discs:" },
            { "LabelKLite1", "libdvd-pkg" }, { "Label2", "or" }, { "LabelKLiteMega", "Encrypted discs" },
            { "GroupBox2", "[ 2 ]" }, { "Label3", "Restart this program." },
            { "LabelSee", "You can find this dialog: Help | Recommendations" }, { "BitBtn1", "OK" } });
    EXPECT_TRUE(label(recom, "Label1")->wordWrap());
    expectLinkLook(label(recom, "LabelKLite1"), false);
    expectLinkLook(label(recom, "LabelKLiteMega"), false);
    expectOkCloses(recom, "BitBtn1");

    // With the library present the first group says so, and keeps its links.
    TFormRecom present { LinkSettings(), true };
    EXPECT_EQ(label(present, "Label1")->text(),
        QStringLiteral("The decryption library libdvdcss is installed: encrypted DVDs can be played. Its package, or "
                       "the help on encrypted discs:"));
    EXPECT_EQ(label(present, "LabelKLite1")->text(), QStringLiteral("libdvd-pkg"));
}

TEST(FormRecomTest, TheOrBetweenTheLinksGrowsWithItsTextAndMovesOnlyWhatFollows)
{
    TFormRecom recom { LinkSettings(), false };
    QLabel *pack = label(recom, "LabelKLite1");
    QLabel *orLabel = label(recom, "Label2");
    QLabel *mega = label(recom, "LabelKLiteMega");
    recom.show();
    // The design leaves little room: the label starts at 150 and is 28 wide, so it ends before
    // 178, and the next link starts at 180.
    EXPECT_EQ(orLabel->geometry(), QRect(150, 76, 28, 20)) << "a text that fits keeps the design";
    EXPECT_EQ(mega->pos(), QPoint(180, 76));
    recom.hide();

    // The text is replaced while the dialog is hidden, as a translation before showing would do,
    // and the positions are read after the next show.
    orLabel->setText(QStringLiteral("oder vielleicht auch"));
    recom.show();
    const int textWidth = orLabel->fontMetrics().horizontalAdvance(orLabel->text());
    // Guards the test itself: a text that fitted into 28 pixels would move nothing and prove
    // nothing.
    ASSERT_GT(textWidth, 28);
    EXPECT_EQ(pack->x(), 24);
    EXPECT_EQ(orLabel->x(), 150);
    EXPECT_GE(orLabel->width(), textWidth);
    // QRect::right() is the last pixel inside the rectangle, so a greater x means that the link
    // does not overlap the label.
    EXPECT_GT(mega->x(), orLabel->geometry().right());
    EXPECT_EQ(mega->y(), 76);
}

TEST(FormRecomTest, TheLinksOpenThePackagePageAndTheHelpOnEncryptedDiscs)
{
    const LinkSettings links = testLinks();
    TFormRecom recom(links, false);
    OpenedUrls opened;
    recom.setUrlOpener(opened.opener());
    recom.show();

    // The links are clicked in the opposite order to their layout, so swapped targets would be
    // noticed. The word between them and a right click must open nothing.
    clickCenter(label(recom, "LabelKLiteMega"));
    clickCenter(label(recom, "LabelKLite1"));
    clickCenter(label(recom, "Label2"));
    QTest::mouseClick(label(recom, "LabelKLite1"), Qt::RightButton);

    EXPECT_EQ(opened.urls(), (QList<QUrl> { QUrl(links.encryptedDiscsHelpPage), QUrl(links.decryptionPackagePage) }));
}

} // namespace
