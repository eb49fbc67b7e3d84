#pragma once

#include <memory>
#include <optional>

#include <QLocale>
#include <QString>
#include <QStringList>

class QTranslator;

/// The languages in the folder: the stems of its readable regular files whose extension is
/// "lng" in any letter case, sorted, each once. Broken links and folders are no languages.
QStringList languageNames(const QString &folder);

/// The named language's file in the folder: "NAME.lng", else NAME with "lng" in another
/// letter case; folder + NAME + ".lng" when there is neither.
QString languageFilePath(const QString &folder, const QString &name);

/// The Qt language whose English name (QLocale::languageToString) is the name, in any letter
/// case: "German", "arabic"; none for any other name.
std::optional<QLocale::Language> qtLanguage(const QString &name);

/// Qt's own translation of its dialogs and standard buttons for the program's language,
/// installed in the application while this object holds it. UI thread only.
class QtTranslations
{
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations &) = delete;
    QtTranslations &operator=(const QtTranslations &) = delete;

    /// Removes the translation installed before and installs Qt's translation for the named
    /// language when there is one (none for a name that is no language, or when the
    /// translations are not installed). Returns whether one is installed now.
    bool use(const QString &languageName);

private:
    void remove();

    std::unique_ptr<QTranslator> m_translator;
};
