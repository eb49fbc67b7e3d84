/*
 * Turns what is known about a still's origin into named items, writes those items as text and
 * reads such text back. sourceFields decides which items exist; sourceLine and sourceLines only
 * join what they are given, and parseSourceText takes either form apart again. Program, volume
 * label and aspect pass through cleaned first, since a line feed inside a value would make the
 * parser take one-line text for the many-line form. The parser knows items by the list in
 * sourceFieldNames, so a name changed there has to change in sourceFields too.
 */
#include "stillsource.h"

#include <algorithm>
#include <cstdio>

namespace stillmark
{
namespace
{
// A line break or a tab in a volume label would split the record where a reader splits it.
std::string cleaned(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // Without the unsigned cast, the bytes of UTF-8 letters would be negative where char is signed
    // and would turn into spaces.
    for (char c : text)
        result += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    const std::size_t first = result.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

// The length of the known name that `text` starts with, followed by ": "; 0 for none.
std::size_t knownNameAt(std::string_view text)
{
    for (std::string_view name : sourceFieldNames()) {
        // The size test asks for both characters after the name: "Disc:" alone does not count,
        // while "Disc: " does, with an empty value.
        if (text.size() > name.size() + 1 && text.substr(0, name.size()) == name && text.substr(name.size(), 2) == ": ")
            return name.size();
    }
    return 0;
}
}

const std::vector<std::string_view> &sourceFieldNames()
{
    static const std::vector<std::string_view> names { "Program", "Disc", "Title", "Chapter", "Time", "Frame",
        "Display aspect", "Deinterlaced" };
    return names;
}

std::string sourceTimeText(int64_t frameIndex, int framesPerSecond)
{
    // A rate below 1 counts as 1, which avoids a division by zero. Frame 2087 at 25 a second gives
    // 83 whole seconds and 12 frames over: "0:01:23.12".
    const int64_t fps = std::max(1, framesPerSecond);
    const int64_t frame = std::max<int64_t>(0, frameIndex);
    const int64_t seconds = frame / fps;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
        static_cast<long long>(frame % fps));
    return text;
}

SourceFields sourceFields(const StillSource &source)
{
    SourceFields fields;
    const auto add = [&fields](std::string_view name, std::string value) {
        if (!value.empty())
            fields.push_back({ std::string(name), std::move(value) });
    };
    add("Program", cleaned(source.program));
    add("Disc", cleaned(source.volumeLabel));
    if (source.title)
        add("Title", *source.title < 1 ? "menu" : std::to_string(*source.title));
    // value_or(0) treats an unset title like a menu, so neither gets a chapter.
    if (source.title.value_or(0) >= 1 && source.chapter >= 1)
        add("Chapter", std::to_string(source.chapter));
    if (source.frameIndex) {
        add("Time", sourceTimeText(*source.frameIndex, source.framesPerSecond));
        add("Frame", std::to_string(std::max<int64_t>(0, *source.frameIndex)));
    }
    add("Display aspect", cleaned(source.displayAspect));
    if (source.deinterlaced)
        add("Deinterlaced", *source.deinterlaced ? "yes" : "no");
    return fields;
}

std::string sourceLine(const SourceFields &fields)
{
    std::string line;
    for (const SourceField &field : fields)
        line += (line.empty() ? "" : "; ") + field.name + ": " + field.value;
    return line;
}

std::string sourceLines(const SourceFields &fields)
{
    std::string lines;
    for (const SourceField &field : fields)
        lines += field.name + ": " + field.value + "\n";
    return lines;
}

std::string sourceHeadline(const StillSource &source)
{
    std::string headline = cleaned(source.volumeLabel);
    const auto append = [&headline](const std::string &part) { headline += (headline.empty() ? "" : ", ") + part; };
    if (source.title)
        append(*source.title < 1 ? std::string("menu") : "title " + std::to_string(*source.title));
    if (source.title.value_or(0) >= 1 && source.chapter >= 1)
        append("chapter " + std::to_string(source.chapter));
    if (source.frameIndex)
        append(sourceTimeText(*source.frameIndex, source.framesPerSecond));
    return headline.empty() ? cleaned(source.program) : headline;
}

SourceFields parseSourceText(std::string_view text)
{
    // Lines when there are any, else the one line's "; " (which a value may hold too).
    const bool lines = text.find('\n') != std::string_view::npos;
    const std::string_view separator = lines ? "\n" : "; ";
    SourceFields fields;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        std::string_view piece = text.substr(pos, end - pos);
        if (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        // Skips the name and the ": " after it. In the one-line text "Disc: A; B; Title: 1" the
        // piece "B" has no known name and goes back onto the disc's value, giving "A; B".
        if (const std::size_t name = knownNameAt(piece))
            fields.push_back({ std::string(piece.substr(0, name)), std::string(piece.substr(name + 2)) });
        else if (!lines && !fields.empty())
            fields.back().value += "; " + std::string(piece);
        // A final line feed leaves one last empty piece, which matches no name and adds nothing.
        if (end >= text.size())
            break;
        pos = end + separator.size();
    }
    return fields;
}
}
