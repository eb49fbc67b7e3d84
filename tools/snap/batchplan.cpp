/*
 * Turns the chosen options into a time-ordered list of frames of one title, then gives each
 * planned frame an output name. planFrames picks the frames and sorts them; nameFrames takes that
 * list, builds the fields of each entry through batchFields and lets expandPattern fill them into
 * the pattern. The order matters, because the counter in a name is the entry's place in the list
 * it is given. Failures come back as false with a message in `error`, and the output list may then
 * be partly filled.
 */
#include "batchplan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace stillmark::snap
{

namespace
{

/// More frames than this in one run is a typing mistake (say --every 0.001), not a wish.
constexpr size_t maxFrames = 100000;

} // namespace

int64_t frameAt(const TimeValue &time, int framesPerSecond)
{
    // The tolerance keeps "0.52" at 25 fps on frame 13, where floating point lands a hair below.
    return time.wholeSeconds * framesPerSecond + int64_t(std::floor(time.fraction * framesPerSecond + 1e-6));
}

// The first matching choice wins: sheet, chapters, interval, then the listed times. The title's
// frame rate must not be zero, since frame times are divided by it.
bool planFrames(
    const Options &options, const media::TitleInfo &title, std::vector<PlannedFrame> &frames, std::string &error)
{
    const int fps = title.framesPerSecond;
    const int64_t length = title.lengthFrames;
    frames.clear();
    auto atFrame = [fps](int64_t frame) { return PlannedFrame { frame, frame * 1000 / fps }; };
    auto tooLong = [&](const std::string &text) {
        error = "title " + std::to_string(title.number) + " is only " + media::FormatTimeText(length, fps)
            + " long (asked for " + text + ")";
        return false;
    };
    if (options.mode == Options::Mode::Sheet) {
        const int64_t count = int64_t(options.sheetColumns) * options.sheetRows;
        // Spreads the cells evenly from frame 0 and stays below the length: 12 cells over 1500
        // frames give 0, 125, ... 1375. A title shorter than the sheet repeats frames.
        for (int64_t i = 0; i < count; ++i)
            frames.push_back(atFrame(i * length / count));
    } else if (options.chapters) {
        for (int64_t start : title.chapterStarts)
            frames.push_back(atFrame(start));
    } else if (options.every > 0) {
        for (int64_t k = 0;; ++k) {
            // Each position is computed from k rather than by adding up, so rounding errors don't
            // accumulate. An interval of 0.5 s at 25 fps gives frames 0, 12, 25, 37.
            const int64_t frame = int64_t(std::floor(double(k) * options.every * fps + 1e-6));
            if (frame >= length)
                break;
            if (frames.size() == maxFrames) {
                error = "--every " + std::to_string(options.every) + " asks for more than " + std::to_string(maxFrames)
                    + " frames";
                return false;
            }
            // Keeps the requested time, not the frame's own start: frame 12 above is stored with
            // 500 ms, not 480.
            frames.push_back({ frame, std::llround(double(k) * options.every * 1000.0) });
        }
    } else {
        for (const TimeValue &time : options.times) {
            // The engine takes each time field as a byte.
            if (time.wholeSeconds / 3600 > 255 || frameAt(time, fps) >= length)
                return tooLong(time.text);
            frames.push_back(
                { frameAt(time, fps), time.wholeSeconds * 1000 + int64_t(std::floor(time.fraction * 1000.0 + 1e-6)) });
        }
    }
    // The length needs its own test because a sheet of an empty title has already filled the list
    // with frame 0.
    if (frames.empty() || length <= 0) {
        error = "title " + std::to_string(title.number) + " has no frames";
        return false;
    }
    // Time order lets one open disc walk the title once.
    std::stable_sort(frames.begin(), frames.end(),
        [](const PlannedFrame &a, const PlannedFrame &b) { return a.milliseconds < b.milliseconds; });
    return true;
}

// Hours are not padded: 3723004 ms with '-' becomes "1-02-03.004".
std::string positionText(int64_t ms, char separator)
{
    char text[48];
    std::snprintf(text, sizeof text, "%lld%c%02lld%c%02lld.%03lld", static_cast<long long>(ms / 3600000), separator,
        static_cast<long long>(ms / 60000 % 60), separator, static_cast<long long>(ms / 1000 % 60),
        static_cast<long long>(ms % 1000));
    return text;
}

bool expandPattern(const std::string &pattern, const NameFields &fields, std::string &name, std::string &error)
{
    name.clear();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        size_t at = i + 1;
        std::string width;
        // Takes three digits at most; a fourth would be read as the field letter and rejected
        // below.
        while (at < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[at])) && width.size() < 3)
            width += pattern[at++];
        const char kind = at < pattern.size() ? pattern[at] : '\0';
        if (!width.empty() && kind != 'n') {
            error = "the output pattern '" + pattern + "' pads only the counter (%0Wn)";
            return false;
        }
        switch (kind) {
        case 't':
            name += std::to_string(fields.title);
            break;
        case 'c':
            name += std::to_string(fields.chapter);
            break;
        case 'p':
            name += positionText(fields.milliseconds, '-');
            break;
        case 'n': {
            char digits[32];
            // Pads with zeros even without a leading 0 in the pattern, so %3n and %03n both turn 7
            // into "007".
            std::snprintf(digits, sizeof digits, "%0*d", width.empty() ? 1 : std::stoi(width), fields.number);
            name += digits;
            break;
        }
        case '%':
            name += '%';
            break;
        default:
            error = "the output pattern '" + pattern + "' has an unknown field at '" + pattern.substr(i)
                + "' (known: %t %c %p %n %03n %%)";
            return false;
        }
        // Stops on the field letter; the loop's own increment steps past it.
        i = at;
    }
    return true;
}

NameFields batchFields(const media::TitleInfo &title, const std::vector<PlannedFrame> &frames, size_t index)
{
    const PlannedFrame &frame = frames[index];
    return { title.number, title.chapterAt(frame.frame), frame.milliseconds, int(index + 1) };
}

bool nameFrames(const std::string &pattern, const media::TitleInfo &title, const std::vector<PlannedFrame> &frames,
    std::vector<std::string> &names, std::string &error)
{
    names.clear();
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string name;
        if (!expandPattern(pattern, batchFields(title, frames, i), name, error))
            return false;
        // Remembers which frame first took a name, so a clash such as "%c" with two frames in one
        // chapter can report both, counted from 1.
        const auto [earlier, added] = seen.emplace(name, i);
        if (!added) {
            error = "the output pattern '" + pattern + "' names frames " + std::to_string(earlier->second + 1) + " and "
                + std::to_string(i + 1) + " both '" + name + "'; add %n or %p";
            return false;
        }
        names.push_back(std::move(name));
    }
    return true;
}

} // namespace stillmark::snap
