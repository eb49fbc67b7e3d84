#pragma once

#include <functional>

#include <QString>
#include <QUrl>

/**
 * The web and mail addresses that the Help, About and Recommendations dialogs and the
 * "How to" menu item open. The defaults point at the project's own site; the main window may
 * hand in other values. A plain value, copied freely.
 */
struct LinkSettings
{
    QString homePage = QStringLiteral("https://stillmark.example.org/");
    QString supportMail = QStringLiteral("support@stillmark.example.org");
    /// The distribution's page of the package that adds the decryption library.
    QString decryptionPackagePage = QStringLiteral("https://packages.debian.org/stable/libdvd-pkg");
    QString encryptedDiscsHelpPage = QStringLiteral("https://stillmark.example.org/help/encrypted-discs/");
    QString howToPage = QStringLiteral("https://stillmark.example.org/howto/snapshots/");
    QString howToPageRussian = QStringLiteral("https://stillmark.example.org/ru/howto/snapshots/");
};

/// Opens an address with the desktop's handler (browser, mail program). The result says
/// whether the handler accepted it; callers ignore a refusal.
using UrlOpener = std::function<bool(const QUrl &)>;

/// The opener the dialogs use unless told otherwise: QDesktopServices::openUrl.
UrlOpener desktopUrlOpener();

/// A mailto address for a new mail to address with the given subject; the subject is
/// percent-encoded, so blanks, brackets and non-ASCII letters survive every mail program.
QUrl mailUrl(const QString &address, const QString &subject);

/// The home page with "?clickfrom=stillmark_<versionText>" appended, so the site can tell
/// which version sent the visitor.
QUrl homePageUrl(const LinkSettings &links, const QString &versionText);

/// A new mail to the support address, subject "Feedback (Stillmark <versionText>)".
QUrl supportMailUrl(const LinkSettings &links, const QString &versionText);

/// The "How to" page for a language: the Russian page for exactly "Russian", else the general one.
QUrl howToUrl(const LinkSettings &links, const QString &language);
