#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stillmark::media
{

enum class DisplayAspect
{
    FourByThree,
    SixteenByNine
};

/// One title of a DVD-Video disc. Frame counts use the title's nominal rate (25 or 30).
struct TitleInfo
{
    int number = 0;
    int framesPerSecond = 25;
    /// First frame of each chapter, in order; chapterStarts[0] is 0.
    std::vector<int64_t> chapterStarts;
    int64_t lengthFrames = 0;
    int width = 0;
    int height = 0;
    /// Shape the picture is meant to be shown at, from the title set's video attributes.
    DisplayAspect displayAspect = DisplayAspect::FourByThree;
    /// Angles the title can be seen from (1 for most titles, at most 9).
    int angleCount = 1;
    /// The title's program chain (1-based) when all its chapters lie in one, else 0; and
    /// where each of that chain's cells starts in the title, in cell order. The cells of an
    /// angle block, one per angle, all start where the block starts.
    int programChain = 0;
    std::vector<int64_t> cellStarts;
    /// Why the title's navigation data cannot be trusted (English, for logs); empty for a sound
    /// title. A damaged title has no chapters and no length, so nothing plays it.
    std::string damage;

    bool damaged() const { return !damage.empty(); }
    int chapterCount() const { return static_cast<int>(chapterStarts.size()); }
    double lengthSeconds() const { return double(lengthFrames) / framesPerSecond; }
    /// 1-based chapter holding `frame` (1 for frames before the first chapter).
    int chapterAt(int64_t frame) const;
};

struct DiscInfo
{
    std::string path;
    std::vector<TitleInfo> titles;
    /// The disc's volume label (UDF, else ISO 9660); empty where there is none, as for a folder.
    std::string volumeLabel;
};

/**
 * Reads the titles, chapters and lengths of the DVD-Video at `path` (a drive's device node or
 * mount point, an ISO image, a VIDEO_TS folder or its parent) from its IFO files.
 * Returns nothing, with a reason in `error` when given, if no DVD-Video can be read there;
 * `damaged` (when given) then tells whether the disc's navigation data is damaged, as opposed
 * to absent. Every IFO file is checked before libdvdread parses it: a damaged title set or
 * program chain marks its titles damaged, and the other titles stay playable.
 * Never throws; messages of libdvdread go to the log, not to stdout.
 */
std::optional<DiscInfo> ReadDiscInfo(const std::string &path, std::string *error = nullptr, bool *damaged = nullptr);

/**
 * The time text of a frame position: "HH: MM: SS: FF", each field at least two digits,
 * joined by a colon and a blank.
 */
std::string FormatTimeText(int64_t frame, int framesPerSecond);

} // namespace stillmark::media
