/*
 * Turns the command-line words of the snapshot tool into an Options record, and prints the help
 * text. parseOptions first matches the modes that stand alone, then walks the remaining forms word
 * by word, handing values to small parsers that check syntax and range together. Once the walk is
 * over it checks that disc, title, output and exactly one way of choosing frames were given, and
 * derives the mode from that choice. The parsers report failure by returning false; parseOptions
 * adds the message, and fields already filled stay filled, so a refused Options should not be
 * used.
 */
#include "options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace stillmark::snap
{

namespace
{

// Accepts plain decimal digits within low to high, both included, and leaves value alone on
// failure.
bool parseInteger(const std::string &text, long low, long high, int &value)
{
    // strtol would skip leading blanks and take a sign, so the first character must be a digit: "
    // 5", "+5" and "-5" are refused here.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Trailing characters, as in "12x", leave end short of the terminator. A number too large for
    // long comes back as LONG_MAX, which the upper bound turns away.
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}

/// Seconds as a plain decimal ("10", "2.5"), at least a millisecond, at most a day.
bool parseSeconds(const std::string &text, double &seconds)
{
    // With just digits and at most one point let through, strtod cannot meet a sign, an exponent,
    // a hexadecimal number, "inf" or "nan".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos || text.find('.') != text.rfind('.')
        || text == ".")
        return false;
    seconds = std::strtod(text.c_str(), nullptr);
    // The range test comes after the store, so seconds holds the refused value when this returns
    // false.
    return std::isfinite(seconds) && seconds >= 0.001 && seconds <= 86400.0;
}

// Splits at the first 'x': "4x3" gives 4 columns and 3 rows. "4x" leaves an empty row count and
// "4x3x2" leaves "3x2", both of which parseInteger refuses. columns may already be set when the
// rows fail.
bool parseSheet(const std::string &text, int &columns, int &rows)
{
    const size_t x = text.find('x');
    return x != std::string::npos && parseInteger(text.substr(0, x), 1, 50, columns)
        && parseInteger(text.substr(x + 1), 1, 50, rows);
}

} // namespace

int usage()
{
    // The text is itself the printf format, so a percent sign meant for the reader is doubled:
    // "%%p" prints as %p, and "%%%%" as two signs.
    std::fprintf(stderr,
        "usage: stillmark-snap --info DISC\n"
        "       stillmark-snap --show-source FILE\n"
        "       stillmark-snap --version\n"
        "       stillmark-snap DISC --title N --time H:MM:SS[.fff] [OPTIONS] -o FILE\n"
        "       stillmark-snap DISC --title N --time T --time T ... [OPTIONS] -o PATTERN\n"
        "       stillmark-snap DISC --title N --every SECONDS [OPTIONS] -o PATTERN\n"
        "       stillmark-snap DISC --title N --chapters [OPTIONS] -o PATTERN\n"
        "       stillmark-snap DISC --title N --sheet COLSxROWS [--width PX] [OPTIONS] -o FILE\n"
        "OPTIONS: [--aspect none|disc] [--deinterlace] [--sharpest N] [--no-source]\n"
        "\n"
        "DISC is a VIDEO_TS folder, its parent, an ISO image or a drive.\n"
        "--info              the disc's titles, chapters, lengths and display aspects as JSON\n"
        "--show-source FILE  what the still FILE records of its source (disc, title, chapter,\n"
        "                    time and frame), one item a line\n"
        "--title N           the title to take frames from (1-99)\n"
        "--time T            the frame shown at T (H:MM:SS[.fff], M:SS[.fff] or S[.fff]); give it\n"
        "                    several times, or several times separated by commas, for a batch\n"
        "--every SECONDS     frames at 0, SECONDS, 2*SECONDS, ... to the title's end (e.g. 2.5)\n"
        "--chapters          the first frame of every chapter of the title\n"
        "--sheet COLSxROWS   one contact sheet of COLS*ROWS evenly spaced frames, each with its time\n"
        "                    (1-50 each); PNG, JPEG, BMP and PPM sheets are written as their frames\n"
        "                    are read, in little memory; other types up to 24 million pixels\n"
        "--width PX          thumbnail width on a sheet (32-720, default 240)\n"
        "--aspect none|disc  none (default): pictures as stored; disc: resized to the title's display\n"
        "                    aspect (4:3 or 16:9), width kept\n"
        "--deinterlace       interlaced pictures deinterlaced (bwdif), as the program's View menu does\n"
        "--sharpest N        instead of each frame, the sharpest of the N frames before it, itself and\n"
        "                    the N after it (1-50; within one field, so combing does not count as\n"
        "                    detail); equally sharp ones go to the nearest. %%p and a sheet's times\n"
        "                    then give the time of the frame written, %%c the chapter asked for\n"
        "--no-source         record nothing of the source in the pictures; otherwise each records,\n"
        "                    where its type can hold it (JPEG, PNG, TIFF, JPEG 2000, GIF, PDF), the\n"
        "                    program, the disc's volume label, title, chapter, time and frame, the\n"
        "                    display aspect and whether it was deinterlaced\n"
        "-o FILE             the file to write; its extension picks the image type\n"
        "-o PATTERN          for a batch (numbered in time order): %%t title, %%c chapter of the frame,\n"
        "                    %%p position as H-MM-SS.mmm, %%n counter from 1, %%03n counter padded to\n"
        "                    3 digits (any width), %%%% a percent sign. A pattern that gives two\n"
        "                    frames one name is refused before anything is written.\n"
        "Exit status: 0 done, 1 the disc, a frame or a file failed (also a still that records no\n"
        "source), 2 a bad command line or a sheet too large for its type, 3 an encrypted disc that\n"
        "cannot be read, 4 damaged navigation data, 130 a batch or sheet stopped by an interrupt (a\n"
        "batch's files are whole; a sheet writes nothing).\n");
    return 2;
}

// Collects up to three colon-separated fields and an optional fraction, then folds the fields into
// seconds. time is written along the way, so its contents mean nothing after a false return.
bool parseTime(const std::string &text, TimeValue &time)
{
    std::vector<long> fields;
    size_t pos = 0;
    time.text = text;
    time.fraction = 0.0;
    for (;;) {
        size_t end = pos;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // An empty run catches "", ":30" and "1::2". Six digits at most keep stol in range and the
        // total small.
        if (end == pos || end - pos > 6)
            return false;
        fields.push_back(std::stol(text.substr(pos, end - pos)));
        if (end == text.size())
            break;
        // After a third field a colon is no longer accepted, so "1:2:3:4" falls through to the
        // refusal below.
        if (text[end] == ':' && fields.size() < 3) {
            pos = end + 1;
            continue;
        }
        // A fraction must be the last thing in the text and needs one to nine digits: "5." is
        // refused, "5.04" gives 5 whole seconds and a fraction of 0.04.
        if (text[end] == '.') {
            const std::string digits = text.substr(end + 1);
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            time.fraction = std::stod("0." + digits);
            break;
        }
        return false;
    }
    // Starts at the second field, because the leading one may exceed 59: "90:00" is 5400 seconds,
    // while "1:75" is refused.
    for (size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] > 59)
            return false;
    }
    time.wholeSeconds = 0;
    // Each step moves the total up one unit of sixty: "1:02:03" goes 1, 62, 3723. The same loop
    // thus serves one, two or three fields.
    for (long field : fields)
        time.wholeSeconds = time.wholeSeconds * 60 + field;
    return true;
}

bool parseOptions(const std::vector<std::string> &args, Options &options, std::string &error)
{
    // An empty message has a meaning of its own to the caller, so text left from an earlier call
    // must go first.
    error.clear();
    // The stand-alone modes match on the exact number of words. "--info" with extra words reaches
    // the loop below, where it is an unknown option and fails without a message.
    if (args.size() == 1 && args[0] == "--version") {
        options.mode = Options::Mode::Version;
        return true;
    }
    if (args.size() == 2 && args[0] == "--info") {
        options.mode = Options::Mode::Info;
        options.disc = args[1];
        return true;
    }
    if (args.size() == 2 && args[0] == "--probe") {
        options.mode = Options::Mode::Probe;
        options.disc = args[1];
        return true;
    }
    if (args.size() == 2 && args[0] == "--show-source") {
        options.mode = Options::Mode::ShowSource;
        options.sourceFile = args[1];
        return true;
    }
    // Records that --sheet was given, for the count of selections and the choice of mode after the
    // loop.
    bool sheet = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // An option that lacks its value fails its own branch and ends in the last else, which
        // fails without a message; --sharpest is handled separately.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--title" && hasValue) {
            // The increment consumes the value, so args[i] in the message is the refused word. The
            // value is taken even if it starts with a dash.
            if (!parseInteger(args[++i], 1, 99, options.title)) {
                error = "'" + args[i] + "' is not a title number";
                return false;
            }
        } else if (arg == "--time" && hasValue) {
            // Times accumulate over repeated --time options as well as over commas, in the order
            // given; for the other options with a value, the last one given wins.
            const std::string &list = args[++i];
            for (size_t from = 0;;) {
                const size_t comma = list.find(',', from);
                TimeValue time;
                // At the last piece comma is npos, and the huge count that results is cut by
                // substr to the rest of the list. An empty piece, as in "1:00,,2:00", is refused
                // by parseTime.
                const std::string text = list.substr(from, comma - from);
                if (!parseTime(text, time)) {
                    error = "'" + text + "' is not a time of the form H:MM:SS[.fff]";
                    return false;
                }
                options.times.push_back(time);
                if (comma == std::string::npos)
                    break;
                from = comma + 1;
            }
        } else if (arg == "--every" && hasValue) {
            if (!parseSeconds(args[++i], options.every)) {
                error = "'" + args[i] + "' is not a number of seconds (at least 0.001)";
                return false;
            }
        } else if (arg == "--chapters") {
            options.chapters = true;
        } else if (arg == "--sheet" && hasValue) {
            if (!parseSheet(args[++i], options.sheetColumns, options.sheetRows)) {
                error = "'" + args[i] + "' is not a grid of the form COLSxROWS (1 to 50 each)";
                return false;
            }
            sheet = true;
        } else if (arg == "--width" && hasValue) {
            if (!parseInteger(args[++i], 32, 720, options.thumbnailWidth)) {
                error = "'" + args[i] + "' is not a thumbnail width (32 to 720)";
                return false;
            }
        } else if (arg == "--aspect" && hasValue) {
            const std::string &value = args[++i];
            if (value != "none" && value != "disc") {
                error = "'" + value + "' is not an aspect (none or disc)";
                return false;
            }
            options.discAspect = value == "disc";
        } else if (arg == "--deinterlace") {
            options.deinterlace = true;
        } else if (arg == "--no-source") {
            options.recordSource = false;
        } else if (arg == "--sharpest") {
            // hasValue is tested inside the branch so that a missing value gets a message too. The
            // test comes first, so i does not move past the end.
            if (!hasValue || !parseInteger(args[++i], 1, 50, options.sharpest)) {
                error = "--sharpest takes a number of frames from 1 to 50"
                    + (hasValue ? " (not '" + args[i] + "')" : std::string());
                return false;
            }
        } else if (arg == "-o" && hasValue) {
            options.output = args[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.disc.empty()) {
            // The first word without a dash is the disc. A second one finds disc filled and is
            // refused below, as is an empty word.
            options.disc = arg;
        } else {
            return false;
        }
    }
    // Counts the ways of choosing frames, not the frames: three --time options add one. every is 0
    // unless given, and parseSeconds lets through nothing below 0.001.
    const int selections = int(!options.times.empty()) + int(options.every > 0) + int(options.chapters) + int(sheet);
    // title is still -1 when --title was not given.
    if (options.disc.empty() || options.title < 0 || options.output.empty() || selections == 0)
        return false;
    if (selections > 1) {
        error = "--time, --every, --chapters and --sheet choose frames in different ways; give one of them";
        return false;
    }
    // The selections are known to be exclusive here, so an empty times list in the last branch
    // means --every or --chapters.
    if (sheet)
        options.mode = Options::Mode::Sheet;
    else if (options.times.size() == 1)
        options.mode = Options::Mode::Single;
    else
        options.mode = Options::Mode::Batch;
    return true;
}

} // namespace stillmark::snap
