#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stillmark
{
/// Where a still comes from, as the saved file records it: the program that wrote it and the
/// place on the disc. Parts left unknown are left out of the file. It holds no path of the
/// machine by design: the disc is named by its volume label alone. A plain value; any thread.
struct StillSource
{
    /// Name and version of the writing program, e.g. "Stillmark 1.0.0.0".
    std::string program;
    /// The disc's volume label; empty when it has none (a VIDEO_TS folder).
    std::string volumeLabel;
    /// The title; 0 for a menu. Unset when the place on the disc is not known.
    std::optional<int> title;
    /// 1-based; 0 when unknown or in a menu.
    int chapter = 0;
    /// The frame's index within its title, from 0. Unset for a picture of many frames.
    std::optional<int64_t> frameIndex;
    /// The title's nominal rate (25 or 30), which the time is counted in.
    int framesPerSecond = 25;
    /// The title's display aspect, "4:3" or "16:9"; empty when unknown.
    std::string displayAspect;
    /// Whether deinterlacing was on: a picture the stream marks as interlaced went through it.
    std::optional<bool> deinterlaced;
};

/// One recorded item, e.g. { "Time", "0:01:23.12" }.
struct SourceField
{
    std::string name;
    std::string value;

    bool operator==(const SourceField &) const = default;
};
using SourceFields = std::vector<SourceField>;

/// The names of the items, in the order they are recorded and shown: Program, Disc, Title,
/// Chapter, Time, Frame, Display aspect, Deinterlaced.
const std::vector<std::string_view> &sourceFieldNames();

/// The items the source records, in the order of sourceFieldNames(); unknown ones left out.
/// The title of a menu is "menu", the time "H:MM:SS.FF" (FF the frame within its second).
SourceFields sourceFields(const StillSource &source);

/// A frame's time as hours, minutes, seconds and the frame within its second: "0:01:23.12".
std::string sourceTimeText(int64_t frameIndex, int framesPerSecond);

/// The items on one line, "Name: value" joined by "; " (an EXIF description, a PDF subject).
std::string sourceLine(const SourceFields &fields);

/// The items one a line, "Name: value" and a line feed each (a GIF comment, the tool's output).
std::string sourceLines(const SourceFields &fields);

/// A short caption for a document title: "MYDISC, title 1, chapter 2, 0:01:23.12".
std::string sourceHeadline(const StillSource &source);

/// The items of a text written by sourceLines (when it holds a line break) or sourceLine, in
/// their order. Lines that do not start with a known name followed by ": " are passed over;
/// in the one-line form such a part belongs to the item before it (a label may hold "; ").
SourceFields parseSourceText(std::string_view text);
}
