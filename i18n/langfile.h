#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace stillmark::i18n
{

/// Blanks are every character of code 32 or lower, control characters included.
bool isBlank(QChar c);
/// The text without blanks at either end.
QString trimBlanks(QStringView text);
/// The blanks in front of the first non-blank (all of the text when it is only blanks).
QString leadingBlanks(QStringView text);
/// The blanks after the last non-blank (empty when the text is only blanks).
QString trailingBlanks(QStringView text);

/// One line of a section: an entry "key=value", or a line without "=" kept as its text.
struct LangLine
{
    QString key;
    QString value;
    bool hasKey = true;
};

/// A section of a language file, its lines in file order.
struct LangSection
{
    QString name;
    std::vector<LangLine> lines;
};

/// A language file parsed into sections: an INI-style UTF-16 little-endian text where section
/// names and keys match without regard to case, the last occurrence of a key gives its value
/// and a section named twice is seen only as its last occurrence. Lines before the first
/// section, empty lines and lines starting with ";" are dropped. Any bytes parse; nothing
/// throws except save(). Plain value type, no thread affinity.
class LangFile
{
public:
    /// Parses raw bytes: an optional FF FE byte-order mark, then UTF-16 little-endian code
    /// units (a trailing odd byte is ignored); CR LF, CR or LF end a line.
    static LangFile parse(const QByteArray &bytes);
    /// The file's content parsed; an empty LangFile when it is missing or unreadable.
    static LangFile load(const QString &path);

    const std::vector<LangSection> &sections() const { return m_sections; }
    const LangSection *section(const QString &name) const;

    /// The keys of a section in file order, repeated keys repeated; empty for a missing one.
    QStringList keys(const QString &section) const;
    /// The value of the key's last occurrence; none when the section lacks the key or the
    /// key is empty (an empty key names nothing that can be read back).
    std::optional<QString> value(const QString &section, const QString &key) const;
    bool hasKey(const QString &section, const QString &key) const;

    /// Replaces the line of the key's last occurrence, or appends the entry at the end of the
    /// section, appending the section at the end of the file when it is new.
    void setValue(const QString &section, const QString &key, const QString &value);

    /// The file as written: byte-order mark, UTF-16 little-endian, CR LF; each section as its
    /// head, its lines with no blanks around "=", then an empty line.
    QByteArray serialise() const;
    /// Writes serialise() through a temporary file renamed into place. Throws RuntimeError.
    void save(const QString &path) const;

private:
    int sectionIndex(const QString &name) const;
    void reindex();

    std::vector<LangSection> m_sections;
    QHash<QString, int> m_sectionIndex;
    // Per section: case-folded key -> line index of its last occurrence.
    std::vector<QHash<QString, int>> m_keyIndex;
};

/// What normaliseLanguageText made of a file.
struct NormalisedText
{
    /// The text as UTF-16 little-endian with byte-order mark, every line ending in CR LF.
    QByteArray bytes;
    /// How many key-less lines became keys with an empty value.
    int changedLines = 0;
};

/// Turns every line that holds no "=" and, trimmed, is neither empty nor ends with "]" into
/// that trimmed text followed by "=". The encoding comes from the byte-order mark (UTF-8,
/// UTF-16 LE or BE); without one the text is read in the locale's encoding.
NormalisedText normaliseLanguageText(const QByteArray &raw);

/// Text as UTF-16 little-endian with byte-order mark.
QByteArray encodeUtf16Le(const QString &text);

} // namespace stillmark::i18n
