#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stillmark::snap
{

/// A time as the user wrote it, split so that no rounding happens before the title's frame
/// rate is known.
struct TimeValue
{
    std::string text;
    int64_t wholeSeconds = 0;
    double fraction = 0.0;
};

/// What one run of the tool was asked to do.
struct Options
{
    enum class Mode
    {
        Info,
        /// --show-source FILE: what a still records of its source.
        ShowSource,
        /// --probe DISC: the program's child that tries the disc's navigation before it is trusted.
        Probe,
        Version,
        /// One --time: -o is a plain file name.
        Single,
        /// Several --time values, --every or --chapters: -o is a name pattern.
        Batch,
        Sheet
    };

    Mode mode = Mode::Single;
    std::string disc;
    int title = -1;
    std::vector<TimeValue> times;
    /// Spacing of --every in seconds; 0 when not given.
    double every = 0.0;
    bool chapters = false;
    int sheetColumns = 0;
    int sheetRows = 0;
    /// Width of one thumbnail on a sheet, in pixels.
    int thumbnailWidth = 240;
    /// True for --aspect disc: pictures are brought to the title's display aspect.
    bool discAspect = false;
    /// True for --deinterlace: interlaced pictures are deinterlaced before writing.
    bool deinterlace = false;
    /// False for --no-source: the pictures record nothing of where they came from.
    bool recordSource = true;
    /// --sharpest N: each frame is the sharpest of those up to N before and after the one
    /// asked for; 0 when not given.
    int sharpest = 0;
    std::string output;
    /// The still whose source --show-source prints.
    std::string sourceFile;
};

/// "H:MM:SS[.fff]", "M:SS[.fff]" or "S[.fff]"; false if malformed.
bool parseTime(const std::string &text, TimeValue &time);

/// Reads the command line (without the program name). False with a message in `error`, or
/// with an empty `error` when only the usage text fits.
bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error);

/// The usage text, every option included; returns the exit code for a usage error.
int usage();

} // namespace stillmark::snap
