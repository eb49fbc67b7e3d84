// The engine's answers to DVDGetProperty: title, chapter and time of the frame on screen (or of
// a jump's landing until its first picture arrives), counts and lengths from the disc.

#include "properties.h"

#include <algorithm>
#include <cstdlib>

namespace stillmark::media::engine
{

namespace
{

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7f can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::string propertyText(const Shared *shared, const std::string &prop, const std::string &subProp)
{
    const std::string name = lowerCase(prop);
    static const char *const known[] = { "title", "chapter", "numoftitles", "numofchapters", "time", "totaltitletime" };
    // Names are checked before `shared`, so an unknown one gets "Invalid Property" even when no
    // disc is open.
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
        return "Invalid Property";
    if (name == "numofchapters" && subProp.empty())
        return "Invalid Property";
    const std::string zeroTime = "00: 00: 00: 00";
    const bool isTime = name == "time" || name == "totaltitletime";
    if (!shared)
        return isTime ? zeroTime : "0";
    const DiscInfo &info = shared->info;

    int title = 0;
    int64_t frameIndex = 0;
    bool haveFrame = false;
    {
        // Held only to copy the place; `info` never changes after construction and needs no lock.
        std::lock_guard lock(shared->mutex);
        if (const auto place = shared->placeLocked()) {
            title = place->title;
            frameIndex = place->frame;
            haveFrame = true;
        } else {
            // No frame yet: title and total time can still be answered, while chapter and time
            // fall back to zero.
            title = shared->readerTitle;
        }
    }
    // Titles count from 1; 0 or a number past the disc's table leaves this null, and chapter and
    // both times then read as zero.
    const TitleInfo *titleInfo
        = title >= 1 && size_t(title) <= info.titles.size() ? &info.titles[size_t(title - 1)] : nullptr;
    if (name == "title")
        return std::to_string(title);
    if (name == "numoftitles")
        return std::to_string(info.titles.size());
    if (name == "numofchapters") {
        char *end = nullptr;
        const long number = std::strtol(subProp.c_str(), &end, 10);
        // Text that is not wholly a number counts as title 1: "abc" and "2x" ask for title 1, "2"
        // for title 2, while "0" or a number beyond the disc's titles gives "0".
        const long asked = (end == subProp.c_str() || *end != '\0') ? 1 : number;
        if (asked < 1 || size_t(asked) > info.titles.size())
            return "0";
        return std::to_string(info.titles[size_t(asked - 1)].chapterCount());
    }
    if (name == "chapter")
        return titleInfo && haveFrame ? std::to_string(titleInfo->chapterAt(frameIndex)) : "0";
    if (name == "time")
        return titleInfo && haveFrame ? FormatTimeText(frameIndex, titleInfo->framesPerSecond) : zeroTime;
    return titleInfo ? FormatTimeText(titleInfo->lengthFrames, titleInfo->framesPerSecond) : zeroTime;
}

} // namespace stillmark::media::engine
