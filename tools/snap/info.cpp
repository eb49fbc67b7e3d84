/*
 * Reads a disc's structure and prints it as one JSON object, without opening a playback engine.
 * The text is built whole and printed last, so a disc that cannot be read leaves stdout empty and
 * puts its message on stderr.
 */
#include "info.h"

#include <cstdio>

#include "discinfo.h"

namespace stillmark::snap
{

namespace
{

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and match the
    // control character test; they pass through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string seconds(int64_t frames, int fps)
{
    char text[32];
    // Divided as double to keep the fraction: 1001 frames at 25 fps give 40.040.
    std::snprintf(text, sizeof text, "%.3f", double(frames) / fps);
    return text;
}

} // namespace

int printInfo(const std::string &path)
{
    using namespace media;
    std::string error;
    bool damaged = false;
    const auto info = ReadDiscInfo(path, &error, &damaged);
    if (!info) {
        std::fprintf(stderr, "stillmark-snap: %s %s (%s)\n",
            damaged ? "the disc's navigation data is damaged at" : "no DVD-Video was found at", path.c_str(),
            error.c_str());
        // Status 4 tells a damaged disc from one without DVD-Video, which gives 1.
        return damaged ? 4 : 1;
    }
    std::string out = "{\n  \"path\": " + jsonString(path) + ",\n  \"titles\": [";
    for (size_t t = 0; t < info->titles.size(); ++t) {
        const TitleInfo &title = info->titles[t];
        out += t ? ",\n" : "\n";
        // The "damaged" key appears only for a damaged title, so readers of the JSON must treat it
        // as optional.
        out += "    {\"title\": " + std::to_string(title.number) + ", \"fps\": " + std::to_string(title.framesPerSecond)
            + ", \"width\": " + std::to_string(title.width) + ", \"height\": " + std::to_string(title.height)
            + (title.damaged() ? ", \"damaged\": " + jsonString(title.damage) : std::string())
            + ", \"aspect\": " + jsonString(title.displayAspect == DisplayAspect::SixteenByNine ? "16:9" : "4:3")
            + ", \"frames\": " + std::to_string(title.lengthFrames)
            + ", \"length\": " + seconds(title.lengthFrames, title.framesPerSecond) + ", \"time\": "
            + jsonString(FormatTimeText(title.lengthFrames, title.framesPerSecond)) + ",\n     \"chapters\": [";
        for (int c = 0; c < title.chapterCount(); ++c) {
            const int64_t start = title.chapterStarts[size_t(c)];
            // The last chapter has no successor and runs to the title's end: starts 0 and 1500 in
            // 4000 frames at 25 fps give lengths 60.000 and 100.000.
            const int64_t end = c + 1 < title.chapterCount() ? title.chapterStarts[size_t(c + 1)] : title.lengthFrames;
            out += c ? ", " : "";
            out += "{\"chapter\": " + std::to_string(c + 1) + ", \"start\": " + seconds(start, title.framesPerSecond)
                + ", \"length\": " + seconds(end - start, title.framesPerSecond) + "}";
        }
        out += "]}";
    }
    out += "\n  ]\n}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}

} // namespace stillmark::snap
