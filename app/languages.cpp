/*
 * Finds language files in a folder, turns a language's name into a file path or a Qt language, and
 * installs Qt's own translation for it. Listing and path lookup share the same file test, so a
 * listed name can be found again whatever the letter case of its extension. QtTranslations owns at
 * most one installed translator and takes it out when replaced or destroyed.
 */
#include "languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace
{
const QString kExtension = QStringLiteral("lng");

bool isLanguageFile(const QFileInfo &info)
{
    // isFile() follows links and holds for regular files only.
    return info.isFile() && info.isReadable() && !info.completeBaseName().isEmpty()
        && info.suffix().compare(kExtension, Qt::CaseInsensitive) == 0;
}

QFileInfoList candidates(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    dir.setNameFilters({ pattern });
    // Name filters ignore letter case here; a link is judged by what it points to.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name);
    return dir.entryInfoList();
}
}

QStringList languageNames(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &info : candidates(folder, QStringLiteral("*.") + kExtension)) {
        // Foo.lng and Foo.LNG can sit side by side where file names are case-sensitive; they give
        // one entry.
        if (isLanguageFile(info) && !names.contains(info.completeBaseName()))
            names.append(info.completeBaseName());
    }
    return names;
}

QString languageFilePath(const QString &folder, const QString &name)
{
    const QString exact = QDir(folder).filePath(name + QLatin1Char('.') + kExtension);
    if (QFileInfo(exact).isFile())
        return exact;
    // The menu lists Foo.LNG as Foo, so Foo must find it.
    for (const QFileInfo &info : candidates(folder, QStringLiteral("*.") + kExtension)) {
        if (info.completeBaseName() == name && isLanguageFile(info))
            return info.filePath();
    }
    // Nothing matched: the caller gets the usual path, though no such file was found there.
    return exact;
}

std::optional<QLocale::Language> qtLanguage(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // Compares with Qt's English names, so "german" gives German. The search starts after C, which
    // is a locale without a language.
    for (int i = QLocale::C + 1; i <= QLocale::LastLanguage; ++i) {
        const auto language = static_cast<QLocale::Language>(i);
        if (QLocale::languageToString(language).compare(wanted, Qt::CaseInsensitive) == 0)
            return language;
    }
    return std::nullopt;
}

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    remove();
}

void QtTranslations::remove()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
}

bool QtTranslations::use(const QString &languageName)
{
    // The old translator goes first, so a failure below leaves none installed.
    remove();
    const std::optional<QLocale::Language> language = qtLanguage(languageName);
    if (!language)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(*language), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // The application does not own an installed translator, so it is kept here for as long as it
    // is in use.
    m_translator = std::move(translator);
    return true;
}
