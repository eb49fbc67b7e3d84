#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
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
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString text = QStringLiteral("[LngCaptions]\r\n"
                                            "How to use=Bedienung\r\n"
                                            "[LngControls]\r\n"
                                            "OKButton.Caption=Schliessen\r\n"
                                            "[Translations]\r\n"
                                            "FormAbout.Caption=Info\r\n"
                                            "FormAbout.Label3.Caption=Fassung :\r\n"
                                            "FormAbout.Label7.Caption=Startseite\r\n"
                                            "FormRecom.LabelKLite1.Caption=Codec-Paket fuer alle Filme\r\n");
        const QString path = m_folder.filePath(QStringLiteral("German.lng"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        file.write(encoder.encode(text));
        file.close();
        m_lang.SetLangFile(path);
    }

    QTemporaryDir m_folder;
    TLangChanger m_lang;
};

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
    EXPECT_EQ(about.findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("1.0.0.0"));
}

TEST_F(DialogTranslationTest, ATranslatedLinkKeepsItsAddressAndFitsItsNewText)
{
    const LinkSettings links;
    TFormAbout about(QStringLiteral("1.0.0.0"), links);
    TFormRecom recom(links);
    QList<QUrl> opened;
    const UrlOpener record = [&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    about.setUrlOpener(record);
    recom.setUrlOpener(record);
    m_lang.TranslateForm(reflectWindow(&about));
    m_lang.TranslateForm(reflectWindow(&recom));
    about.show();
    recom.show();

    auto *home = about.findChild<QLabel *>(QStringLiteral("Label7"));
    auto *pack = recom.findChild<QLabel *>(QStringLiteral("LabelKLite1"));
    EXPECT_EQ(home->text(), QStringLiteral("Startseite"));
    EXPECT_EQ(pack->width(), pack->sizeHint().width());
    QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
    QTest::mouseClick(pack, Qt::LeftButton, {}, pack->rect().center());

    EXPECT_EQ(opened, (QList<QUrl> { homePageUrl(links, QStringLiteral("1.0.0.0")), QUrl(links.codecPackPage) }));
}

} // namespace
