/*
 * Reads the source items back from a still's bytes, choosing the way by the file's first bytes:
 * the Subject of a PDF's document information, the comments of a GIF, and Exiv2 for the rest. The
 * PDF and GIF ways each yield one text, which parseSourceText() splits into fields. For a PDF,
 * pdfInfoText() finds the information object by searching the bytes, PdfDictionaryReader walks its
 * dictionary to the key, and pdfTextToUtf8() converts the string found. Reading from a path wraps
 * all this and adds the path to the errors.
 */
#include "sourcereader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "errors.h"
#include "sourcefields.h"

namespace stillmark
{
namespace
{
bool startsWith(std::span<const uint8_t> file, std::string_view magic)
{
    // The size is compared first, so a file shorter than the magic is not read past its end.
    return file.size() >= magic.size() && std::memcmp(file.data(), magic.data(), magic.size()) == 0;
}

// Appends one code point in one to four bytes, six bits in each byte after the first. 0xE9 becomes
// C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
void appendUtf8(std::string &text, uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A PDF text string is UTF-16BE after a byte-order mark, else PDFDocEncoding, which agrees
// with Latin-1 on everything a writer puts in a literal.
std::string pdfTextToUtf8(const std::string &bytes)
{
    std::string text;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
        // Starts after the byte-order mark; an odd byte at the end is left out.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint32_t code = static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]);
            if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
                const uint32_t low = static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. The extra step of 2 passes over the low half, which would otherwise
                    // be read as a character of its own.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            appendUtf8(text, code);
        }
        return text;
    }
    for (char c : bytes)
        appendUtf8(text, static_cast<uint8_t>(c));
    return text;
}

// Reads the PDF objects of one dictionary from `pos` (just after its "<<").
class PdfDictionaryReader
{
public:
    PdfDictionaryReader(std::string_view data, std::size_t pos)
        : m_data(data)
        , m_pos(pos)
    { }

    // The raw bytes of the string that `key` holds; empty when it holds none.
    std::string stringOf(std::string_view key)
    {
        // Goes through the dictionary pair by pair, each turn starting at a key. Anything but a
        // name in that place ends the search with an empty result.
        while (skipSpace() && !at(">>")) {
            if (m_data[m_pos] != '/')
                return {};
            const std::string name = readName();
            skipSpace();
            if (m_pos >= m_data.size())
                return {};
            if (m_data[m_pos] == '(' || (m_data[m_pos] == '<' && !at("<<"))) {
                // Strings under other keys are decoded too, because reading them is what moves
                // m_pos on. It also keeps a "/Subject" inside another string from being taken for
                // a key.
                std::string value = m_data[m_pos] == '(' ? readLiteral() : readHex();
                if (name == key)
                    return value;
            } else if (m_data[m_pos] == '/') {
                readName(); // a name as the value
            } else {
                skipOtherValue();
            }
        }
        return {};
    }

private:
    // substr() throws when m_pos is past the end, so callers compare it with the size first.
    bool at(std::string_view text) const { return m_data.substr(m_pos, text.size()) == text; }

    bool skipSpace()
    {
        while (m_pos < m_data.size() && (std::isspace(static_cast<unsigned char>(m_data[m_pos])) || m_data[m_pos] == 0))
            ++m_pos;
        return m_pos < m_data.size();
    }

    std::string readName()
    {
        std::string name;
        // Steps over the slash, so names come back without it and are compared with keys such as
        // "Subject". The name ends before white space or a delimiter: "/Title(abc)" gives "Title"
        // and leaves m_pos on the parenthesis.
        ++m_pos;
        while (m_pos < m_data.size() && !std::isspace(static_cast<unsigned char>(m_data[m_pos]))
            && std::string_view("/()<>[]{}%").find(m_data[m_pos]) == std::string_view::npos)
            name += m_data[m_pos++];
        return name;
    }

    std::string readLiteral()
    {
        std::string value;
        // Counts the inner parentheses, which may stand unescaped when they are balanced:
        // "(a(b)c)" gives "a(b)c", since only a ')' met at depth 0 ends the string.
        int depth = 0;
        for (++m_pos; m_pos < m_data.size(); ++m_pos) {
            const char c = m_data[m_pos];
            if (c == '\\' && m_pos + 1 < m_data.size()) {
                const char next = m_data[++m_pos];
                if (next >= '0' && next <= '7') {
                    int code = 0;
                    // Takes one to three octal digits: \101 is 1 * 64 + 0 * 8 + 1 = 65, an "A".
                    for (int digits = 0;
                         digits < 3 && m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '7';
                         ++digits, ++m_pos)
                        code = code * 8 + (m_data[m_pos] - '0');
                    // The digit loop stops one past the last digit, and the outer loop is about to
                    // advance again; without this step the next character would be lost.
                    --m_pos;
                    value += static_cast<char>(code & 0xFF);
                } else if (next == '\r' || next == '\n') {
                    // A line continuation.
                    if (next == '\r' && m_pos + 1 < m_data.size() && m_data[m_pos + 1] == '\n')
                        ++m_pos;
                } else {
                    const std::string_view from = "nrtbf", to = "\n\r\t\b\f";
                    // The two strings pair up by position, so "n" finds the newline. A character
                    // not listed, such as an escaped parenthesis or backslash, stands for itself.
                    const std::size_t escape = from.find(next);
                    value += escape == std::string_view::npos ? next : to[escape];
                }
            } else if (c == '(') {
                ++depth;
                value += c;
            } else if (c == ')') {
                if (depth-- == 0) {
                    ++m_pos;
                    return value;
                }
                value += c;
            } else {
                value += c;
            }
        }
        return value;
    }

    std::string readHex()
    {
        std::string value;
        // Holds the first digit of a pair, or -1 while none is waiting.
        int high = -1;
        for (++m_pos; m_pos < m_data.size() && m_data[m_pos] != '>'; ++m_pos) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(m_data[m_pos])));
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                continue;
            if (high < 0) {
                high = digit;
            } else {
                value += static_cast<char>(high << 4 | digit);
                high = -1;
            }
        }
        // A single digit left over counts as if a 0 followed it: <486> gives the bytes 0x48 and
        // 0x60.
        if (high >= 0)
            value += static_cast<char>(high << 4);
        // Steps over the '>'. In an unclosed string this leaves m_pos one past the end, so the
        // position must be checked before it is used again.
        ++m_pos;
        return value;
    }

    // A number, a reference, a name, an array or a dictionary: passed over.
    void skipOtherValue()
    {
        // Nesting of arrays and dictionaries inside the value. Names within them do not end it; at
        // depth 0 the next '/' is the following key.
        int depth = 0;
        while (m_pos < m_data.size()) {
            if (at("<<") || m_data[m_pos] == '[') {
                ++depth;
                m_pos += m_data[m_pos] == '[' ? 1 : 2;
            } else if (at(">>") || m_data[m_pos] == ']') {
                // A ">>" at depth 0 closes the dictionary being read; it is left in place for
                // stringOf() to stop at.
                if (depth == 0)
                    return;
                --depth;
                m_pos += m_data[m_pos] == ']' ? 1 : 2;
            } else if (m_data[m_pos] == '(') {
                // Strings are read as a whole so that brackets inside them do not change the
                // depth.
                readLiteral();
            } else if (m_data[m_pos] == '<') {
                readHex();
            } else if (m_data[m_pos] == '/' && depth == 0) {
                return;
            } else {
                ++m_pos;
            }
        }
    }

    // A view only: the file's bytes must outlive the reader.
    std::string_view m_data;
    std::size_t m_pos;
};

// "N G R" at `pos`: the object's number and generation, or false.
bool readReference(std::string_view data, std::size_t pos, long &number, long &generation)
{
    const auto number_at = [&data](std::size_t &at, long &value) {
        while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at])))
            ++at;
        const std::size_t start = at;
        value = 0;
        // At most ten digits are taken, which a 64-bit long holds without overflow.
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && at - start < 10)
            value = value * 10 + (data[at++] - '0');
        return at > start;
    };
    // The first call moves `pos` past the object number, so the second one starts at the
    // generation.
    return number_at(pos, number) && number_at(pos, generation);
}
}

std::string pdfInfoText(std::span<const uint8_t> file, const std::string &key)
{
    const std::string_view data(reinterpret_cast<const char *>(file.data()), file.size());
    // The last trailer names the document information that holds.
    const std::size_t info = data.rfind("/Info");
    long number = 0;
    long generation = 0;
    if (info == std::string_view::npos || !readReference(data, info + 5, number, generation))
        return {};
    const std::string header = std::to_string(number) + " " + std::to_string(generation) + " obj";
    // Searched from the end because an updated PDF appends a newer copy of a changed object, and
    // the last copy is the one in force.
    std::size_t object = data.rfind(header);
    // Not the tail of a larger number ("11 0 obj" when looking for "1 0 obj").
    while (
        object != std::string_view::npos && object > 0 && !std::isspace(static_cast<unsigned char>(data[object - 1])))
        object = object == 0 ? std::string_view::npos : data.rfind(header, object - 1);
    if (object == std::string_view::npos)
        return {};
    const std::size_t open = data.find("<<", object + header.size());
    if (open == std::string_view::npos)
        return {};
    return pdfTextToUtf8(PdfDictionaryReader(data, open + 2).stringOf(key));
}

std::string gifComments(std::span<const uint8_t> file)
{
    if (!startsWith(file, "GIF87a") && !startsWith(file, "GIF89a"))
        throw RuntimeError("not a GIF file");
    std::string comments;
    // The six bytes of the signature and the seven of the screen descriptor, whose flags are at
    // offset 10.
    std::size_t pos = 13;
    const auto colourTable = [&file](std::size_t flagsAt) -> std::size_t {
        // The top bit says that a table follows, and the low three bits n give 2^(n+1) colours of
        // 3 bytes each: n = 7 gives 3 << 8 = 768 bytes. Without the bit, or past the end of the
        // file, the size is 0.
        return flagsAt < file.size() && (file[flagsAt] & 0x80) != 0 ? 3u << ((file[flagsAt] & 0x07) + 1) : 0;
    };
    pos += colourTable(10);
    // Sub-blocks up to their terminator; `text` gathers them when given.
    const auto subBlocks = [&file, &pos](std::string *text) {
        while (pos < file.size() && file[pos] != 0) {
            const std::size_t length = file[pos];
            // A block cut off by the end of the file is not added. The position still moves by its
            // stated length, which ends the loop.
            if (text != nullptr && pos + 1 + length <= file.size())
                text->append(reinterpret_cast<const char *>(file.data()) + pos + 1, length);
            pos += 1 + length;
        }
        ++pos;
    };
    while (pos < file.size()) {
        const uint8_t block = file[pos];
        // An extension is 0x21, a label and sub-blocks, and label 0xFE marks a comment. Other
        // extensions are walked in the same way, but their contents are dropped.
        if (block == 0x21 && pos + 1 < file.size()) {
            const bool comment = file[pos + 1] == 0xFE;
            pos += 2;
            std::string text;
            subBlocks(comment ? &text : nullptr);
            // Several comments are joined with a newline between them.
            if (comment)
                comments += (comments.empty() ? "" : "\n") + text;
        } else if (block == 0x2C) {
            // The image separator and four 16-bit fields take 9 bytes, so the flags are the tenth
            // byte of the descriptor.
            const std::size_t flags = pos + 9;
            pos += 10 + colourTable(flags) + 1; // the descriptor, its colours, the LZW code size
            subBlocks(nullptr);
        } else {
            break; // the trailer, or damage
        }
    }
    return comments;
}

SourceFields readStillSource(std::span<const uint8_t> file)
{
    if (startsWith(file, "%PDF-"))
        return parseSourceText(pdfInfoText(file, "Subject"));
    // Only the common start is tested here; gifComments() checks the full signature and throws on
    // a version it does not know.
    if (startsWith(file, "GIF8"))
        return parseSourceText(gifComments(file));
    return readExiv2SourceFields(file);
}

SourceFields readStillSourceFile(const std::string &path)
{
    std::error_code ignored;
    // Tested first because opening a folder as a stream can succeed on Linux. The error_code form
    // does not throw, so a path that does not exist goes on to the open below and its message.
    if (std::filesystem::is_directory(path, ignored))
        throw RuntimeError("Cannot read \"" + path + "\": it is a folder.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RuntimeError("Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
    const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    if (in.bad())
        throw RuntimeError("Cannot read \"" + path + "\".");
    try {
        return readStillSource(bytes);
    } catch (const RuntimeError &error) {
        // The readers throw short phrases without a path, such as "not a GIF file"; the path and
        // the full stop are added here.
        throw RuntimeError("Cannot read \"" + path + "\": " + error.message() + ".");
    }
}
}
