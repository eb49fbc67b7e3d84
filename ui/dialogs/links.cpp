#include "links.h"

#include <QDesktopServices>

namespace
{

// Goes into the home page's query; lower case by the site's convention.
const QString kProductShortName = QStringLiteral("stillmark");

} // namespace

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QUrl mailUrl(const QString &address, const QString &subject)
{
    // Encoded by hand: QUrl's query handling keeps "&", "=" and "+" literal, which would cut
    // the subject short or turn a plus into a blank in the mail program.
    QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address.trimmed(), "@+");
    if (!subject.isEmpty())
        encoded += "?subject=" + QUrl::toPercentEncoding(subject);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QUrl homePageUrl(const LinkSettings &links, const QString &versionText)
{
    return QUrl(
        links.homePage.trimmed() + QStringLiteral("?clickfrom=") + kProductShortName + QLatin1Char('_') + versionText);
}

QUrl supportMailUrl(const LinkSettings &links, const QString &versionText)
{
    return mailUrl(links.supportMail, QStringLiteral("Feedback (Stillmark ") + versionText + QLatin1Char(')'));
}

QUrl howToUrl(const LinkSettings &links, const QString &language)
{
    return QUrl(language == QStringLiteral("Russian") ? links.howToPageRussian : links.howToPage);
}
