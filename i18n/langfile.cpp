/*
 * Reads INI-style UTF-16 text into sections and lines, answers lookups by section and key, and
 * writes the result back. Parsing runs from bytes to text to lines to a section list, drops
 * sections that are named again later, and then builds two hash indexes of case-folded names.
 * Lookups go through those indexes, so whatever changes the sections must change the indexes in
 * step, as setValue does. The repair of raw text at the end works on lines without a LangFile and
 * shares the decoder, line splitter and encoder with it.
 */
#include "langfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "exceptions.h"

namespace stillmark::i18n
{

namespace
{

// The offset must not exceed the size. Halving rounds down, so 7 bytes with offset 2 give 2 units
// and the last byte is left out.
QString decodeUtf16Le(const QByteArray &bytes, qsizetype offset)
{
    const qsizetype units = (bytes.size() - offset) / 2;
    QString text(units, Qt::Uninitialized);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData()) + offset;
    QChar *out = text.data();
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

// Splits at CR LF, CR or LF; a break at the very end opens no further line.
std::vector<QStringView> splitLines(QStringView text)
{
    // The lines are views into the text, so the string behind it must outlive them. "a\r\n\r\nb"
    // gives "a", an empty line and "b".
    std::vector<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.push_back(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.push_back(text.mid(start));
    return lines;
}

// Both indexes are filled and searched with keys folded here; a lookup with an unfolded name would
// miss entries.
QString foldKey(const QString &key)
{
    return key.toCaseFolded();
}

} // namespace

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString leadingBlanks(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isBlank(text[n]))
        ++n;
    return text.left(n).toString();
}

QString trailingBlanks(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isBlank(text[text.size() - 1 - n]))
        ++n;
    // Blanks alone count as leading ones, so the leading blanks, the trimmed text and the trailing
    // blanks together give the text back without doubling it.
    if (n == text.size())
        return {};
    return text.right(n).toString();
}

LangFile LangFile::parse(const QByteArray &bytes)
{
    qsizetype offset = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        offset = 2;
    const QString text = decodeUtf16Le(bytes, offset);

    std::vector<LangSection> all;
    QHash<QString, int> latest;
    // Points into the vector, which may move its sections when it grows, so it is set again after
    // each push_back.
    LangSection *current = nullptr;
    for (QStringView raw : splitLines(text)) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = trimBlanks(QStringView(line).mid(1, line.size() - 2));
            all.push_back(LangSection { name, {} });
            // A section named again hides the earlier one entirely.
            latest.insert(foldKey(name), int(all.size()) - 1);
            current = &all.back();
            continue;
        }
        if (!current)
            continue;
        // Only the first "=" separates: "a=b=c" becomes key "a" with value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            current->lines.push_back(LangLine { line, {}, false });
            continue;
        }
        current->lines.push_back(
            LangLine { trimBlanks(QStringView(line).left(eq)), trimBlanks(QStringView(line).mid(eq + 1)), true });
    }

    LangFile file;
    // The survivors keep the place of their last occurrence: A, B, A leaves B, then the second A.
    for (int i = 0; i < int(all.size()); ++i) {
        if (latest.value(foldKey(all[i].name)) == i)
            file.m_sections.push_back(std::move(all[i]));
    }
    file.reindex();
    return file;
}

LangFile LangFile::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// Inserting replaces an earlier entry, so the last occurrence of a key wins. m_keyIndex runs
// parallel to m_sections, one hash for each section, empty ones included.
void LangFile::reindex()
{
    m_sectionIndex.clear();
    m_keyIndex.assign(m_sections.size(), {});
    for (int s = 0; s < int(m_sections.size()); ++s) {
        m_sectionIndex.insert(foldKey(m_sections[s].name), s);
        const auto &lines = m_sections[s].lines;
        for (int i = 0; i < int(lines.size()); ++i) {
            if (lines[i].hasKey)
                m_keyIndex[s].insert(foldKey(lines[i].key), i);
        }
    }
}

int LangFile::sectionIndex(const QString &name) const
{
    return m_sectionIndex.value(foldKey(name), -1);
}

// The pointer must not be kept across a setValue that adds a section, which may move them all.
const LangSection *LangFile::section(const QString &name) const
{
    const int i = sectionIndex(name);
    return i < 0 ? nullptr : &m_sections[i];
}

QStringList LangFile::keys(const QString &sectionName) const
{
    QStringList result;
    if (const LangSection *s = section(sectionName)) {
        for (const LangLine &line : s->lines) {
            if (line.hasKey)
                result.append(line.key);
        }
    }
    return result;
}

std::optional<QString> LangFile::value(const QString &sectionName, const QString &key) const
{
    const int s = sectionIndex(sectionName);
    // A line such as "=x" is indexed under the empty key, yet it is not returned here.
    if (s < 0 || key.isEmpty())
        return std::nullopt;
    const int line = m_keyIndex[s].value(foldKey(key), -1);
    if (line < 0)
        return std::nullopt;
    return m_sections[s].lines[line].value;
}

bool LangFile::hasKey(const QString &sectionName, const QString &key) const
{
    return value(sectionName, key).has_value();
}

void LangFile::setValue(const QString &sectionName, const QString &key, const QString &value)
{
    int s = sectionIndex(sectionName);
    if (s < 0) {
        m_sections.push_back(LangSection { sectionName, {} });
        // The new section needs its own hash at the same position, or the indexing below would run
        // past the end.
        m_keyIndex.emplace_back();
        s = int(m_sections.size()) - 1;
        m_sectionIndex.insert(foldKey(sectionName), s);
    }
    // Taken only now, since adding a section above can move the vector's elements.
    auto &lines = m_sections[s].lines;
    const QString folded = foldKey(key);
    const int line = m_keyIndex[s].value(folded, -1);
    if (line >= 0) {
        // Earlier lines with the same key stay; the key takes the spelling passed in.
        lines[line] = LangLine { key, value, true };
        return;
    }
    lines.push_back(LangLine { key, value, true });
    m_keyIndex[s].insert(folded, int(lines.size()) - 1);
}

QByteArray LangFile::serialise() const
{
    QString text;
    for (const LangSection &s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\r\n");
        for (const LangLine &line : s.lines) {
            text += line.hasKey ? line.key + u'=' + line.value : line.key;
            text += QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    return encodeUtf16Le(text);
}

void LangFile::save(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw RuntimeError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = serialise();
    // A short write skips the commit, and then the file already at the path stays as it was.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw RuntimeError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

QByteArray encodeUtf16Le(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(char(0xFF));
    bytes.append(char(0xFE));
    // Low byte first: "A" becomes 41 00. Surrogate pairs pass as two separate units.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

NormalisedText normaliseLanguageText(const QByteArray &raw)
{
    QString text;
    auto starts = [&raw](std::initializer_list<uchar> mark) {
        if (raw.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (uchar b : mark) {
            if (uchar(raw[i++]) != b)
                return false;
        }
        return true;
    };
    if (starts({ 0xEF, 0xBB, 0xBF })) {
        text = QString::fromUtf8(raw.mid(3));
    } else if (starts({ 0xFF, 0xFE })) {
        text = decodeUtf16Le(raw, 2);
    } else if (starts({ 0xFE, 0xFF })) {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        text = decoder(raw.mid(2));
    } else {
        QStringDecoder decoder(QStringConverter::System);
        text = decoder(raw);
    }

    NormalisedText result;
    QString out;
    out.reserve(text.size() + 64);
    for (QStringView line : splitLines(text)) {
        // Entries pass through with their blanks; " Cancel " becomes "Cancel=" and is counted,
        // while "[Main]" stays as it is.
        if (line.contains(u'=')) {
            out += line;
        } else {
            const QString trimmed = trimBlanks(line);
            out += trimmed;
            if (!trimmed.isEmpty() && !trimmed.endsWith(u']')) {
                out += u'=';
                ++result.changedLines;
            }
        }
        out += QStringLiteral("\r\n");
    }
    result.bytes = encodeUtf16Le(out);
    return result;
}

} // namespace stillmark::i18n
