// stillmark-snap: a disc's titles and chapters as JSON, or the frame at a title and time as
// an image file, through the same engine the program plays with.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mediaengine.h"
#include "snapwriter.h"

using namespace stillmark;
using namespace stillmark::media;

namespace
{

int usage()
{
    std::fprintf(stderr,
        "usage: stillmark-snap --info DISC\n"
        "       stillmark-snap DISC --title N --time H:MM:SS[.fff] -o FILE\n"
        "DISC is a VIDEO_TS folder, its parent, an ISO image or a drive.\n");
    return 2;
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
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
    std::snprintf(text, sizeof text, "%.3f", double(frames) / fps);
    return text;
}

int printInfo(const std::string &path)
{
    std::string error;
    const auto info = ReadDiscInfo(path, &error);
    if (!info) {
        std::fprintf(stderr, "stillmark-snap: no DVD-Video was found at %s (%s)\n", path.c_str(), error.c_str());
        return 1;
    }
    std::string out = "{\n  \"path\": " + jsonString(path) + ",\n  \"titles\": [";
    for (size_t t = 0; t < info->titles.size(); ++t) {
        const TitleInfo &title = info->titles[t];
        out += t ? ",\n" : "\n";
        out += "    {\"title\": " + std::to_string(title.number) + ", \"fps\": " + std::to_string(title.framesPerSecond)
            + ", \"width\": " + std::to_string(title.width) + ", \"height\": " + std::to_string(title.height)
            + ", \"frames\": " + std::to_string(title.lengthFrames)
            + ", \"length\": " + seconds(title.lengthFrames, title.framesPerSecond) + ", \"time\": "
            + jsonString(FormatTimeText(title.lengthFrames, title.framesPerSecond)) + ",\n     \"chapters\": [";
        for (int c = 0; c < title.chapterCount(); ++c) {
            const int64_t start = title.chapterStarts[size_t(c)];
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

/// "H:MM:SS[.fff]", "M:SS[.fff]" or "S[.fff]" to whole seconds and a fraction; false if malformed.
bool parseTime(const std::string &text, int64_t &wholeSeconds, double &fraction)
{
    std::vector<long> fields;
    size_t pos = 0;
    fraction = 0.0;
    for (;;) {
        size_t end = pos;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == pos || end - pos > 6)
            return false;
        fields.push_back(std::stol(text.substr(pos, end - pos)));
        if (end == text.size())
            break;
        if (text[end] == ':' && fields.size() < 3) {
            pos = end + 1;
            continue;
        }
        if (text[end] == '.') {
            const std::string digits = text.substr(end + 1);
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            fraction = std::stod("0." + digits);
            break;
        }
        return false;
    }
    for (size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] > 59)
            return false;
    }
    wholeSeconds = 0;
    for (long field : fields)
        wholeSeconds = wholeSeconds * 60 + field;
    return true;
}

int snapFrame(const std::string &path, int titleNumber, const std::string &timeText, const std::string &output)
{
    int64_t wholeSeconds = 0;
    double fraction = 0.0;
    if (!parseTime(timeText, wholeSeconds, fraction)) {
        std::fprintf(stderr, "stillmark-snap: '%s' is not a time of the form H:MM:SS[.fff]\n", timeText.c_str());
        return 2;
    }
    MediaEngine engine;
    engine.SetDVDInputPath(path);
    engine.SetRenderAudio(false);
    engine.Connect();
    const auto info = engine.GetDiscInfo();
    if (engine.DiscOpened() != DiscStatus::Opened || !info) {
        std::fprintf(stderr, "stillmark-snap: no DVD-Video was found at %s\n", path.c_str());
        return 1;
    }
    if (titleNumber < 1 || size_t(titleNumber) > info->titles.size()) {
        std::fprintf(
            stderr, "stillmark-snap: the disc has no title %d (it has %zu)\n", titleNumber, info->titles.size());
        return 1;
    }
    const TitleInfo &title = info->titles[size_t(titleNumber - 1)];
    // The frame shown at a time is the one that started at or before it.
    const int frame = int(std::floor(fraction * title.framesPerSecond + 1e-6));
    const int64_t target = wholeSeconds * title.framesPerSecond + frame;
    if (target >= title.lengthFrames || wholeSeconds / 3600 > 255) {
        std::fprintf(stderr, "stillmark-snap: title %d is only %s long\n", titleNumber,
            FormatTimeText(title.lengthFrames, title.framesPerSecond).c_str());
        return 1;
    }
    engine.SetPaced(false);
    const bool accepted = engine.DVDPlayAt(
        titleNumber, int(wholeSeconds / 3600), int(wholeSeconds / 60 % 60), int(wholeSeconds % 60), frame);
    engine.Pause();
    if (!accepted || !engine.WaitForSeek(std::chrono::seconds(30))) {
        if (accepted && engine.GetStatistics().framesDecoded == 0)
            std::fprintf(stderr,
                "stillmark-snap: no picture of title %d near %s could be decoded (the disc is damaged there)\n",
                titleNumber, timeText.c_str());
        else
            std::fprintf(stderr, "stillmark-snap: could not reach %s in title %d\n", timeText.c_str(), titleNumber);
        return 1;
    }
    // The frame on screen itself: a copy would only cost time.
    const auto picture = engine.CurrentFrame();
    engine.Disconnect();
    std::string error;
    if (!picture || !snap::writeSnapshot(*picture, output, error)) {
        std::fprintf(stderr, "stillmark-snap: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--info")
        return printInfo(args[1]);
    std::string disc, timeText, output;
    int title = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--title" && hasValue) {
            char *end = nullptr;
            const long value = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || value < 1 || value > 99) {
                std::fprintf(stderr, "stillmark-snap: '%s' is not a title number\n", args[i].c_str());
                return 2;
            }
            title = int(value);
        } else if (arg == "--time" && hasValue) {
            timeText = args[++i];
        } else if (arg == "-o" && hasValue) {
            output = args[++i];
        } else if (!arg.empty() && arg[0] != '-' && disc.empty()) {
            disc = arg;
        } else {
            return usage();
        }
    }
    if (disc.empty() || title < 0 || timeText.empty() || output.empty())
        return usage();
    return snapFrame(disc, title, timeText, output);
}
