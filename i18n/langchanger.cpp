/*
 * Applies the current language file to windows, single objects and messages. SetLangFile picks the
 * file and brings its text into key form; readLangFile then hands the parsed entries to the
 * window, message and string-list translations. TranslateForm works in three layers, each able to
 * overwrite the one before: captions looked up by their present text, then property paths tried on
 * each window, then paths tied to one window class. Both kinds of path end in changeProperty,
 * which walks to the property and converts the value by its kind. The separator, postfix and
 * decimal separator kept here also shape what the export writes.
 */
#include "langchanger.h"

#include <cmath>
#include <exception>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>

namespace stillmark::i18n
{

// With the threshold at info, the debug line TranslateForm writes for a dropped component error
// shows only when this category's debug output is switched on.
Q_LOGGING_CATEGORY(lcI18n, "stillmark.i18n", QtInfoMsg)

namespace
{

const QString kCaptions = QStringLiteral("LngCaptions");
const QString kControls = QStringLiteral("LngControls");
const QString kTranslations = QStringLiteral("Translations");
const QString kMessages = QStringLiteral("Messages");
const QString kDefaultSeparator = QStringLiteral(",");
const QString kDefaultPostfix = QStringLiteral("_lng");
const QString kBrokenValue = QStringLiteral("<-- Error -->");
// Four characters, with a real backslash and the letter n: the one-line spelling of a line break
// in keys and values.
const QString kEscapedBreak = QStringLiteral("{\\n}");
const QString kBreak = QStringLiteral("\r\n");

// Blanks before the sign do not matter: "  # note" is a comment key just as "#note" is.
bool isCommentKey(const QString &key)
{
    return trimBlanks(key).startsWith(u'#');
}

// Folds a to z alone, so the result does not hang on any locale: "tmainform" equals "TMainForm",
// while "é" and "É" differ.
bool equalsIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// A caption that itself starts with "#" gets no translation, even where the section holds that
// very key.
std::optional<QString> captionTranslation(const LangFile &file, const QString &key)
{
    if (isCommentKey(key))
        return std::nullopt;
    return file.value(kCaptions, key);
}

// Returns the object's own spelling of the name. Callers must pass that spelling on to the getters
// and setters, not the one from the language file.
std::optional<PropertyInfo> findProperty(const ReflectedObject &object, const QString &name)
{
    for (PropertyInfo &info : object.properties()) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return std::move(info);
    }
    return std::nullopt;
}

QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

// Keeps the first error of a translation while the remaining entries still apply.
class FirstError
{
public:
    // Catches every kind of exception, so the caller's loop runs on; errors after the first are
    // lost. Nothing reaches the caller until rethrow.
    template<typename Step> void attempt(Step &&step)
    {
        try {
            step();
        } catch (...) {
            if (!m_error)
                m_error = std::current_exception();
        }
    }
    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
};

// Accepts an optional sign and ASCII digits between blanks: " -12 " gives -12, while "-", "1 2"
// and "0x10" give nothing. A number beyond 64 bits also gives nothing, as toLongLong reports the
// overflow.
std::optional<qint64> parseInteger(const QString &value)
{
    const QString text = trimBlanks(value);
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

// With separator ",", the value "a, b,,c," gives "a", "b", "" and "c": an empty piece before a
// separator counts, an empty rest does not. The separator must not be empty, since pos would then
// never advance; SetSeparator keeps the member from becoming so.
QStringList splitListValue(const QString &value, const QString &separator)
{
    QStringList items;
    qsizetype pos = 0;
    for (qsizetype at = value.indexOf(separator, pos); at >= 0; at = value.indexOf(separator, pos)) {
        items.append(trimBlanks(QStringView(value).mid(pos, at - pos)));
        pos = at + separator.size();
    }
    const QString rest = trimBlanks(QStringView(value).mid(pos));
    if (!rest.isEmpty())
        items.append(rest);
    return items;
}

namespace
{

// The lookup key is the message without its outer blanks and with CR LF written as "{\n}"; the
// blanks go back around the result. Without a translation the key itself is used, and RestoreEnter
// gives its line breaks back. Without a file only that last step runs.
QString translateMessage(const LangFile *file, const QString &message)
{
    QString result = message;
    if (file) {
        const QString lead = leadingBlanks(message);
        const QString trail = trailingBlanks(message);
        const QString key = TLangChanger::RemoveEnter(trimBlanks(message));
        if (const std::optional<QString> translated = file->value(kMessages, key))
            result = lead + *translated + trail;
        else
            result = lead + captionTranslation(*file, key).value_or(key) + trail;
    }
    return TLangChanger::RestoreEnter(result);
}

} // namespace

// A window's components by name, listed once per translation: listing wraps every component,
// far too dear to repeat for each entry of a large file.
class TLangChanger::ComponentIndex
{
public:
    explicit ComponentIndex(const ReflectedObject &window)
        : m_window(window)
    { }

    // Lists the components at the first call, so a window whose entries name no component never
    // pays for it. Of two names equal but for letter case, the first listed wins. An unknown name
    // gives a null pointer.
    ReflectedObjectPtr find(const QString &name)
    {
        if (!m_listed) {
            for (ReflectedObjectPtr &component : m_window.components()) {
                const QString key = foldName(component->name());
                if (!m_byName.contains(key))
                    m_byName.insert(key, std::move(component));
            }
            m_listed = true;
        }
        return m_byName.value(foldName(name));
    }

    // An entry may rename a component that later entries then address by its new name.
    void renamed(const ReflectedObjectPtr &component, const QString &oldName)
    {
        const QString oldKey = foldName(oldName);
        // The old name may belong to another component by now, or from the start when two share
        // it; that entry must stay.
        if (m_byName.value(oldKey) == component)
            m_byName.remove(oldKey);
        const QString newKey = foldName(component->name());
        if (!m_byName.contains(newKey))
            m_byName.insert(newKey, component);
    }

private:
    const ReflectedObject &m_window;
    bool m_listed = false;
    QHash<QString, ReflectedObjectPtr> m_byName;
};

TLangChanger::TLangChanger()
    : m_separator(kDefaultSeparator)
    , m_lngPostfix(kDefaultPostfix)
    , m_excludeProperties { QStringLiteral("Category"), QStringLiteral("DefaultExt") }
    , m_decimalSeparator(QLocale::system().decimalPoint())
{ }

void TLangChanger::SetLangFile(const QString &path)
{
    if (path == m_langFile)
        return;
    // The in-memory replacement belongs to the former file, so it is dropped before the new one is
    // read.
    m_langFile = trimBlanks(path);
    m_normalisedInMemory = false;
    m_unwrittenOriginal.clear();
    m_unwrittenNormalised.clear();

    QFile file(m_langFile);
    if (m_langFile.isEmpty() || QFileInfo(m_langFile).isDir() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray original = file.readAll();
    file.close();
    NormalisedText normalised = normaliseLanguageText(original);
    if (normalised.changedLines == 0)
        return;

    // QSaveFile replaces the target only at commit, so a short write or a failed commit leaves the
    // old file whole.
    QSaveFile out(m_langFile);
    if (out.open(QIODevice::WriteOnly) && out.write(normalised.bytes) == normalised.bytes.size() && out.commit()) {
        return;
    }
    // A read-only install must still start: keep the normalised text for this file instead.
    qCWarning(lcI18n) << "Language file" << m_langFile << "not normalised on disk:" << out.errorString();
    m_unwrittenOriginal = original;
    m_unwrittenNormalised = std::move(normalised.bytes);
    m_normalisedInMemory = true;
}

// Gives null for an empty path, a directory or a file that does not open; callers then translate
// nothing. The shared pointer keeps the caller's entries alive even if a later read replaces
// m_parsed.
std::shared_ptr<const i18n::LangFile> TLangChanger::readLangFile() const
{
    if (m_langFile.isEmpty() || QFileInfo(m_langFile).isDir())
        return nullptr;
    QFile file(m_langFile);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    // Once the file is edited, its bytes differ from those kept and the new text is parsed as it
    // stands.
    const QByteArray &source = m_normalisedInMemory && bytes == m_unwrittenOriginal ? m_unwrittenNormalised : bytes;
    // The file is read every time, so an edit shows at once; parsing, the costly part of a
    // large file, happens only when its bytes changed.
    if (!m_parsed || source != m_parsedBytes) {
        // Bytes alone decide, not the path, so SetLangFile need not clear the last parse.
        m_parsedBytes = source;
        m_parsed = std::make_shared<const i18n::LangFile>(i18n::LangFile::parse(source));
    }
    return m_parsed;
}

std::vector<ReflectedObjectPtr> TLangChanger::windowsToTranslate(const ReflectedObjectPtr &form) const
{
    if (form)
        return { form };
    if (m_windowLister)
        return m_windowLister();
    return {};
}

void TLangChanger::TranslateForm(const ReflectedObjectPtr &form)
{
    if (m_langFile.isEmpty())
        return;
    const std::shared_ptr<const i18n::LangFile> file = readLangFile();
    if (!file)
        return;
    const std::vector<ReflectedObjectPtr> windows = windowsToTranslate(form);
    FirstError error;

    for (const ReflectedObjectPtr &window : windows) {
        error.attempt([&] { translateCaptions(*window, *file); });
        // Browsers are left out of the caption pass only; the index below still finds them by
        // name.
        for (const ReflectedObjectPtr &component : window->components()) {
            if (component->isWebBrowser())
                continue;
            if (!form) {
                error.attempt([&] { translateCaptions(*component, *file); });
                continue;
            }
            try {
                translateCaptions(*component, *file);
            } catch (const std::exception &e) {
                // One component that refuses a text must not keep the rest of the window English.
                qCDebug(lcI18n) << "Caption pass of" << component->name() << "ended:" << e.what();
            }
        }
    }

    // One index per window at the same position, shared by both loops below, so that a component
    // renamed by the first is found under its new name in the second.
    std::vector<ComponentIndex> indexes;
    indexes.reserve(windows.size());
    for (const ReflectedObjectPtr &window : windows)
        indexes.emplace_back(*window);
    // A listed key without a readable value yields "<-- Error -->", which shows in a text
    // property; a number property stays unchanged because the mark does not parse.
    auto valueOf = [&file](const QString &section, const QString &key) {
        return RestoreEnter(file->value(section, key).value_or(kBrokenValue));
    };

    for (const QString &key : file->keys(kControls)) {
        if (isCommentKey(key))
            continue;
        const QString value = valueOf(kControls, key);
        for (size_t i = 0; i < windows.size(); ++i)
            error.attempt([&] { changeProperty(*windows[i], indexes[i], key, value); });
    }

    for (const QString &key : file->keys(kTranslations)) {
        if (isCommentKey(key))
            continue;
        // The first name is the window's class without its "T": "MainForm.Button1.Caption" sets
        // "Button1.Caption" on windows of class TMainForm, and "MainForm.Caption" sets the
        // window's own caption.
        const qsizetype dot = key.indexOf(u'.');
        if (dot < 0)
            continue;
        const QString className = u'T' + key.left(dot);
        const QString path = key.mid(dot + 1);
        const QString value = valueOf(kTranslations, key);
        for (size_t i = 0; i < windows.size(); ++i) {
            if (equalsIgnoringAsciiCase(windows[i]->className(), className))
                error.attempt([&] { changeProperty(*windows[i], indexes[i], path, value); });
        }
    }
    error.rethrow();
}

// Unlike in TranslateForm, a setter's error goes straight to the caller and the object's remaining
// properties stay untranslated.
void TLangChanger::TranslateObjLngProperties(ReflectedObject &object) const
{
    if (const std::shared_ptr<const i18n::LangFile> file = readLangFile())
        translateCaptions(object, *file);
}

void TLangChanger::translateCaptions(ReflectedObject &object, const i18n::LangFile &file) const
{
    if (!file.section(kCaptions))
        return;

    for (const PropertyInfo &property : object.properties()) {
        if (property.kind != PropertyKind::Text)
            continue;
        // Keys stand on one line, so the text's line breaks are encoded before the lookup and
        // decoded again in the translation.
        const QString text = RemoveEnter(object.textValue(property.name));
        QString lead;
        QString trail;
        std::optional<QString> translation = captionTranslation(file, text);
        // A menu caption "&File" may be listed as "File"; the translation then has an accelerator
        // only if it carries its own "&".
        if (!translation && object.isMenuItem() && property.name == QLatin1String("Caption"))
            translation = captionTranslation(file, QString(text).remove(u'&'));
        if (!translation) {
            // The exact text comes first, so a key with its own blanks wins. Only this trimmed
            // match puts the old blanks back: " Open " found as "Open" keeps a blank on both
            // sides.
            translation = captionTranslation(file, trimBlanks(text));
            if (translation) {
                lead = leadingBlanks(text);
                trail = trailingBlanks(text);
            }
        }
        if (translation)
            object.setTextValue(property.name, lead + RestoreEnter(*translation) + trail);
    }
}

void TLangChanger::ChangeProperty(ReflectedObject &form, const QString &path, const QString &value) const
{
    ComponentIndex index(form);
    changeProperty(form, index, path, value);
}

// For "Button1.Font.Size" the component Button1 is found first, then its object property Font,
// then Size is set on that. If no component has the first name, the walk starts at the form, so
// "Font.Size" reaches the form's font. A component goes before a form property of the same name.
void TLangChanger::changeProperty(
    ReflectedObject &form, ComponentIndex &index, const QString &path, const QString &value) const
{
    ReflectedObjectPtr component;
    ReflectedObjectPtr holder;
    ReflectedObject *current = &form;
    QString rest = path;

    qsizetype dot = rest.indexOf(u'.');
    if (dot >= 0) {
        if ((component = index.find(rest.left(dot)))) {
            holder = component;
            current = holder.get();
            rest = rest.mid(dot + 1);
        }
    }
    while ((dot = rest.indexOf(u'.')) >= 0) {
        const std::optional<PropertyInfo> step = findProperty(*current, rest.left(dot));
        if (!step || step->kind != PropertyKind::Object)
            return;
        // Fetched before holder is reassigned, because current points to the object that holder
        // keeps.
        ReflectedObjectPtr next = current->objectValue(step->name);
        if (!next)
            return;
        holder = std::move(next);
        current = holder.get();
        rest = rest.mid(dot + 1);
    }

    const std::optional<PropertyInfo> target = findProperty(*current, rest);
    if (!target)
        return;
    switch (target->kind) {
    case PropertyKind::Integer:
        if (const std::optional<qint64> number = parseInteger(value))
            current->setIntegerValue(target->name, *number);
        break;
    case PropertyKind::Float:
        if (const std::optional<double> number = parseFloat(value))
            current->setFloatValue(target->name, *number);
        break;
    case PropertyKind::Text: {
        const QString old = current->textValue(target->name);
        // The new text takes over the blanks of the old: "Name: " set to "Naam:" becomes "Naam: ".
        // An all-blank text counts as trailing blanks only, so they are not added twice.
        const bool blank = trimBlanks(old).isEmpty();
        const QString lead = blank ? QString() : leadingBlanks(old);
        const QString trail = blank ? old : trailingBlanks(old);
        // Read before the setter runs, since the property set may be the component's name; nested
        // objects and the form itself are not in the index.
        const QString oldName = current == component.get() ? component->name() : QString();
        current->setTextValue(target->name, lead + trimBlanks(value) + trail);
        if (current == component.get() && component->name() != oldName)
            index.renamed(component, oldName);
        break;
    }
    case PropertyKind::TextList:
        current->setListValue(target->name, splitListValue(value, m_separator));
        break;
    case PropertyKind::Object:
    case PropertyKind::Other:
        break;
    }
}

// With "," as decimal separator, "1.5" and "1,5" both give 1.5, and "1.234,5" gives nothing, as it
// ends up with two points. With ".", neither "1.5" nor "1,5" converts, but "12" does.
std::optional<double> TLangChanger::parseFloat(const QString &value) const
{
    // Language files write "." and the user's locale decides: "." is read as "," first, so a
    // fraction converts only where "," is the decimal separator.
    QString text = trimBlanks(value);
    text.replace(u'.', u',');
    if (m_decimalSeparator != QLatin1String(".")) {
        if (text.contains(u'.'))
            return std::nullopt;
        text.replace(m_decimalSeparator, QStringLiteral("."));
    }
    if (text.contains(u','))
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text, &ok);
    // Words such as "inf" and "nan" can convert without an error, yet must not reach a property.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString TLangChanger::TranslateMessage(const QString &userMessage) const
{
    const std::shared_ptr<const i18n::LangFile> file = readLangFile();
    return translateMessage(file ? &*file : nullptr, userMessage);
}

// Reads and parses the file on each call, without the normalising and the kept parse of
// TLangChanger.
QString LngTranslateMessage(const QString &langFile, const QString &message)
{
    std::optional<LangFile> file;
    QFile f(langFile);
    if (!langFile.isEmpty() && !QFileInfo(langFile).isDir() && f.open(QIODevice::ReadOnly))
        file = LangFile::parse(f.readAll());
    return translateMessage(file ? &*file : nullptr, message);
}

void TLangChanger::TranslateStrings(QStringList &lines, const QString &section) const
{
    // Replaces the caller's lines rather than adding to them; without a file they stay and still
    // pass through the loop below.
    if (const std::shared_ptr<const i18n::LangFile> file = readLangFile())
        lines = file->keys(section);
    for (QString &line : lines) {
        if (equalsIgnoringAsciiCase(line, u"{ENTER}"))
            line.clear();
        else
            line = RestoreEnter(line);
    }
}

std::optional<PropertyKind> TLangChanger::GetPropertyType(const ReflectedObject &object, const QString &property)
{
    if (const std::optional<PropertyInfo> info = findProperty(object, property))
        return info->kind;
    return std::nullopt;
}

// Only the pair CR LF is encoded; a lone LF stays as it is.
QString TLangChanger::RemoveEnter(const QString &text)
{
    return QString(text).replace(kBreak, kEscapedBreak);
}

QString TLangChanger::RestoreEnter(const QString &text)
{
    return QString(text).replace(kEscapedBreak, kBreak);
}

void TLangChanger::SetSeparator(const QString &separator)
{
    if (separator == m_separator)
        return;
    // Blank values must not get through: splitListValue needs a separator that moves it forward.
    m_separator = trimBlanks(separator).isEmpty() ? kDefaultSeparator : separator;
}

void TLangChanger::SetLngPostfix(const QString &postfix)
{
    if (postfix == m_lngPostfix)
        return;
    // An empty postfix would match the end of every object name, and the export would write
    // everything to "LngControls".
    m_lngPostfix = trimBlanks(postfix).isEmpty() ? kDefaultPostfix : postfix;
}

void TLangChanger::SetExcludeProperties(const QStringList &names)
{
    m_excludeProperties = names;
}

// Called anew by each TranslateForm without a window; while none is set, such a call translates no
// window.
void TLangChanger::SetWindowLister(WindowLister lister)
{
    m_windowLister = std::move(lister);
}

// Serves both directions: the export writes fractions with it and parseFloat reads them with it.
void TLangChanger::SetDecimalSeparator(const QString &separator)
{
    m_decimalSeparator = separator;
}

} // namespace stillmark::i18n
