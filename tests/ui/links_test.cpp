/*
 * Checks the web and mail addresses built from the link settings. Expected results are mostly
 * compared in encoded form, because that is what a browser or mail program receives, and subjects
 * are also decoded again to show that nothing was lost. The last tests cover the choice of the
 * how-to page by language and the default settings.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "links.h"

namespace
{

struct MailCase
{
    const char *subject;
    // Only the value behind "subject=" as it must appear in the encoded URL. The fixed start of
    // the address is added in the test.
    const char *encoded;
};

// Readable test names instead of a byte dump of two pointers.
[[maybe_unused]] void PrintTo(const MailCase &c, std::ostream *os)
{
    *os << '"' << c.subject << '"';
}

class MailUrlTest : public ::testing::TestWithParam<MailCase>
{
};

TEST_P(MailUrlTest, PercentEncodesTheSubjectAndKeepsItIntact)
{
    const QString subject = QString::fromUtf8(GetParam().subject);
    const QUrl url = mailUrl(QStringLiteral("support@stillmark.example.org"), subject);

    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.toEncoded().toStdString(),
        std::string("mailto:support@stillmark.example.org?subject=") + GetParam().encoded);
    // Reading the subject back guards against a character that splits the query: an unescaped "&"
    // would end the subject early.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
}

// The second subject holds characters with a meaning of their own in a URL, and the third a bare
// percent sign that must become %25. In the last one each Cyrillic letter takes two UTF-8 bytes,
// so five letters give ten escapes.
INSTANTIATE_TEST_SUITE_P(Subjects, MailUrlTest,
    ::testing::Values(MailCase { "Feedback (Stillmark 1.0.0.0)", "Feedback%20%28Stillmark%201.0.0.0%29" },
        MailCase { "a&b=c?d#e+f", "a%26b%3Dc%3Fd%23e%2Bf" }, MailCase { "100% sure", "100%25%20sure" },
        MailCase { "Отзыв", "%D0%9E%D1%82%D0%B7%D1%8B%D0%B2" }));

TEST(LinksTest, AMailWithoutSubjectIsAPlainMailtoAddress)
{
    // Spaces around the address are dropped, and an empty subject leaves no "?subject=" behind.
    EXPECT_EQ(
        mailUrl(QStringLiteral(" team@example.org "), QString()).toString(), QStringLiteral("mailto:team@example.org"));
}

TEST(LinksTest, HomePageCarriesTheShortNameAndVersionInItsQuery)
{
    LinkSettings links;
    links.homePage = QStringLiteral("https://www.example.net/stillmark/");

    EXPECT_EQ(homePageUrl(links, QStringLiteral("1.2.3.4")).toString(),
        QStringLiteral("https://www.example.net/stillmark/?clickfrom=stillmark_1.2.3.4"));
}

TEST(LinksTest, SupportMailGoesToTheSupportAddressWithTheVersionInTheSubject)
{
    LinkSettings links;
    links.supportMail = QStringLiteral("help@example.net");
    const QUrl url = supportMailUrl(links, QStringLiteral("2.0.1.7"));

    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("help@example.net"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("Feedback (Stillmark 2.0.1.7)"));
}

TEST(LinksTest, OnlyExactlyRussianGetsTheRussianHowToPage)
{
    const LinkSettings links;
    EXPECT_EQ(howToUrl(links, QStringLiteral("Russian")), QUrl(links.howToPageRussian));
    // A different case is not recognised, and unknown or empty names get the general page.
    for (const char *language : { "russian", "German", "English", "Native", "" })
        EXPECT_EQ(howToUrl(links, QString::fromLatin1(language)), QUrl(links.howToPage)) << language;
}

TEST(LinksTest, DefaultAddressesAreValidWebPagesAndAMailAddress)
{
    const LinkSettings links;
    for (const QString &page : { links.homePage, links.decryptionPackagePage, links.encryptedDiscsHelpPage,
             links.howToPage, links.howToPageRussian }) {
        // Strict mode reports a malformed address as invalid, where the default tolerant mode
        // would try to repair it.
        const QUrl url(page, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid() && url.scheme() == QStringLiteral("https")) << page.toStdString();
    }
    EXPECT_TRUE(mailUrl(links.supportMail, QStringLiteral("x")).isValid());
    EXPECT_NE(links.decryptionPackagePage, links.encryptedDiscsHelpPage);
    EXPECT_NE(links.howToPage, links.howToPageRussian);
}

} // namespace
