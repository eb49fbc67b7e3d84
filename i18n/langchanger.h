#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QStringList>

#include "langfile.h"
#include "reflection.h"

namespace stillmark::i18n
{

/// The kinds of property a template export writes; object-valued properties are followed
/// whatever the set holds.
enum TSaveKindProperties
{
    skStringProperties = 0x1,
    skIntegerProperties = 0x2,
    skFloatProperties = 0x4,
};
Q_DECLARE_FLAGS(TSaveKindsProperties, TSaveKindProperties)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveKindsProperties)

/// The translator: puts windows and messages into the language of the current language file.
///
/// Windows, components and nested objects are reached only through ReflectedObject. Every
/// TranslateForm, every caption pass on one object and every message lookup reads the file
/// anew, so an edit takes effect at the next translation; the parse of the last bytes read is
/// kept, so that unchanged bytes are not parsed again. The one exception is a file that needed normalisation but
/// could not be written back: its normalised text is kept and used for as long as the file's
/// bytes stay the same. An error a setter raises (InvalidArgument for a refused name) ends
/// only the caption pass of that object or that one entry; TranslateForm applies every other
/// entry and then throws the first error, except for errors of the caption pass over the
/// components of a given window, which are dropped. UI thread only.
class TLangChanger
{
public:
    TLangChanger();

    /// Makes the path (trimmed) the current language file and rewrites the file with every
    /// key-less line turned into a key with an empty value, as UTF-16 LE with byte-order mark
    /// and CR LF. The same path as before does nothing at all. Never throws: a file that
    /// cannot be written is normalised in memory.
    void SetLangFile(const QString &path);
    const QString &LangFile() const { return m_langFile; }

    /// Translates the window, or every window the lister gives when form is null. The time it
    /// takes grows with the file's size plus the number of components, not their product.
    void TranslateForm(const ReflectedObjectPtr &form = nullptr);
    /// The message in the current language: "Messages" first, then "LngCaptions", keeping the
    /// blanks around it.
    QString TranslateMessage(const QString &userMessage) const;
    /// Replaces lines with the keys of the section ("{ENTER}" an empty line) when the file
    /// exists; "{\n}" in the lines becomes CR LF either way.
    void TranslateStrings(QStringList &lines, const QString &section) const;
    /// The caption pass on one object: each text property whose text is a "LngCaptions" key
    /// gets its translation.
    void TranslateObjLngProperties(ReflectedObject &object) const;
    /// Sets the property that path names, starting at form or at the component the path's
    /// first name gives, converting value by the property's kind. A path that does not
    /// resolve or a number that does not convert sets nothing.
    void ChangeProperty(ReflectedObject &form, const QString &path, const QString &value) const;

    /// The kind of the object's property of that name (any letter case); none without one.
    static std::optional<PropertyKind> GetPropertyType(const ReflectedObject &object, const QString &property);
    /// Every CR LF written as "{\n}".
    static QString RemoveEnter(const QString &text);
    /// Every "{\n}" turned into CR LF.
    static QString RestoreEnter(const QString &text);

    const QString &Separator() const { return m_separator; }
    /// An empty or blank value restores ","; anything else is kept as given.
    void SetSeparator(const QString &separator);
    const QString &LngPostfix() const { return m_lngPostfix; }
    /// An empty or blank value restores "_lng"; anything else is kept as given.
    void SetLngPostfix(const QString &postfix);
    const QStringList &ExcludeProperties() const { return m_excludeProperties; }
    void SetExcludeProperties(const QStringList &names);

    /// The template language file that SaveObject reads and writes back.
    const QString &TemplateFile() const { return m_templateFile; }
    void SetTemplateFile(const QString &path);
    /// The window being exported: its components are never followed as nested objects.
    const ReflectedObjectPtr &SavedForm() const { return m_savedForm; }
    /// Exports the window and then each of its components (web browsers skipped) into the
    /// template file, under the window's name and "window.component". Throws InvalidArgument
    /// for an empty set of kinds (nothing written) and RuntimeError when the file cannot be
    /// written; what earlier calls wrote stays in the file.
    void SaveProperties(const ReflectedObjectPtr &form, TSaveKindsProperties kinds);
    /// Exports one object's properties of the given kinds under objectName, following its
    /// object-valued properties that are no component of SavedForm. A name ending with
    /// LngPostfix writes to "LngControls" under its last element, any other to "Translations".
    /// The file is read, updated and written back on every call, nested calls included.
    void SaveObject(ReflectedObject &object, const QString &objectName, TSaveKindsProperties kinds);

    /// Where TranslateForm without a window finds the open windows.
    void SetWindowLister(WindowLister lister);
    /// The user's decimal separator that floating-point values are read with; taken from
    /// the system locale at construction.
    void SetDecimalSeparator(const QString &separator);

private:
    class ComponentIndex;

    std::shared_ptr<const i18n::LangFile> readLangFile() const;
    void translateCaptions(ReflectedObject &object, const i18n::LangFile &file) const;
    void changeProperty(ReflectedObject &form, ComponentIndex &index, const QString &path, const QString &value) const;
    std::vector<ReflectedObjectPtr> windowsToTranslate(const ReflectedObjectPtr &form) const;
    std::optional<double> parseFloat(const QString &value) const;
    void saveObject(
        ReflectedObject &object, const QString &objectName, TSaveKindsProperties kinds, i18n::LangFile &file);
    QString exportedFloat(double value) const;

    QString m_langFile;
    QString m_separator;
    QString m_lngPostfix;
    QStringList m_excludeProperties;
    QString m_decimalSeparator;
    WindowLister m_windowLister;
    QString m_templateFile;
    ReflectedObjectPtr m_savedForm;
    std::unordered_set<const void *> m_savedFormComponents;
    // The nested objects on the chain being exported, so that a cycle ends the walk.
    std::unordered_set<const void *> m_exportChain;
    // A language file that could not be written back after normalisation: its bytes then
    // and the normalised bytes read in their place while the file still holds the former.
    QByteArray m_unwrittenOriginal;
    QByteArray m_unwrittenNormalised;
    bool m_normalisedInMemory = false;
    // The last parse and the bytes it came from.
    mutable QByteArray m_parsedBytes;
    mutable std::shared_ptr<const i18n::LangFile> m_parsed;
};

/// The message lookup of TLangChanger::TranslateMessage on the named language file.
QString LngTranslateMessage(const QString &langFile, const QString &message);

/// The items a list value gives when a language file sets it: cut at every separator, each
/// piece trimmed; the rest after the last separator counts only when it is not blank.
QStringList splitListValue(const QString &value, const QString &separator);

/// Runs one window's export while the window exists: the caller creates it, passes it to
/// `save` and destroys it afterwards.
using TemplateDialog = std::function<void(const std::function<void(const ReflectedObjectPtr &)> &save)>;

/// Writes the template language file: the main window as it is, then each dialog in the
/// given order, all with text properties only. The first failure ends the export and is
/// thrown; what was written until then stays in the file.
void ExportTemplate(
    TLangChanger &changer, const ReflectedObjectPtr &mainWindow, const std::vector<TemplateDialog> &dialogs);

} // namespace stillmark::i18n
