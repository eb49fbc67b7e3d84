// stillmark-snap records where each still came from, as a user finds it with the usual tools
// (exiv2, ImageMagick, pdfinfo): the values name the frame whose code the picture shows.
// --no-source leaves them out and changes no pixel; --show-source prints them.

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framecode.h"
#include "toolrun.h"

namespace
{
using stillmark::test::runTool;
using stillmark::test::TempFolder;
using stillmark::test::ToolResult;

// Not std::quoted, which argument-dependent lookup would find for a std::string.
std::string sh(const std::string &text)
{
    return stillmark::test::quoted(text);
}

// "pal.iso" names a disc image and "pal" a disc folder. The path comes back unquoted, so callers
// wrap it in sh() before it goes into a command.
std::string disc(const std::string &name)
{
    return std::string(STILLMARK_DISC_DIR) + "/" + name;
}

// The arguments go into the command line as they are; every path among them must already have been
// through sh().
ToolResult snap(const std::string &arguments)
{
    return runTool(STILLMARK_BIN_DIR "/stillmark-snap " + arguments);
}

// "text" split into lines matching `line`: group 1 the name, group 2 the value.
std::map<std::string, std::string> items(const std::string &text, const std::regex &line)
{
    std::map<std::string, std::string> found;
    std::istringstream lines(text);
    std::string row;
    std::smatch match;
    while (std::getline(lines, row)) {
        // regex_match must cover the whole row, so rows of another form are passed over in
        // silence. If a name occurs twice, the last value wins.
        if (std::regex_match(row, match, line))
            found[match[1].str()] = match[2].str();
    }
    return found;
}

// The file types keep the source in different places, so each needs its own outside tool to read
// it back.
enum class Reader
{
    Exiv2, // exiv2 -pa, the XMP items (and EXIF where the type keeps it)
    ImageMagickComment, // identify's %c
    Pdfinfo, // the document information's subject
};

// One parameter of the suite: a file type and the tool that can read its record.
struct SnapCase
{
    const char *extension;
    Reader reader;
};

// GoogleTest finds this by argument-dependent lookup and prints the extension, not the raw bytes
// of the struct.
void PrintTo(const SnapCase &c, std::ostream *os)
{
    *os << c.extension;
}

// What the independent reader finds, by the names --show-source prints.
std::map<std::string, std::string> recorded(const std::string &path, Reader reader)
{
    switch (reader) {
    case Reader::Exiv2: {
        const ToolResult result = runTool("exiv2 -pa " + sh(path));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // The columns are key, type, count and value. A row such as "Xmp.stillmark.Frame XmpText 3
        // 137" gives the key and "137"; type and count are matched but not kept.
        const std::map<std::string, std::string> raw = items(result.output, std::regex(R"((\S+)\s+\S+\s+\d+\s+(.*))"));
        const std::map<std::string, std::string> names { { "Xmp.xmp.CreatorTool", "Program" },
            { "Xmp.stillmark.Disc", "Disc" }, { "Xmp.stillmark.Title", "Title" },
            { "Xmp.stillmark.Chapter", "Chapter" }, { "Xmp.stillmark.Time", "Time" },
            { "Xmp.stillmark.Frame", "Frame" }, { "Xmp.stillmark.DisplayAspect", "Display aspect" },
            { "Xmp.stillmark.Deinterlaced", "Deinterlaced" } };
        std::map<std::string, std::string> found;
        for (const auto &[key, value] : raw) {
            // Keys outside the table, such as EXIF items, are dropped, so the number of entries
            // found counts source values only.
            if (const auto name = names.find(key); name != names.end())
                found[name->second] = value;
        }
        return found;
    }
    case Reader::ImageMagickComment:
        return items(runTool("identify -format '%c' " + sh(path)).output, std::regex(R"(([A-Za-z ]+): (.*))"));
    case Reader::Pdfinfo: {
        const std::map<std::string, std::string> info
            = items(runTool("pdfinfo " + sh(path)).output, std::regex(R"(([A-Za-z ]+):\s+(.*))"));
        std::map<std::string, std::string> found;
        const auto subject = info.find("Subject");
        // No subject means no record: the empty map is what the --no-source test expects for a
        // PDF.
        if (subject == info.end())
            return found;
        const std::string &line = subject->second;
        std::size_t start = 0;
        while (start < line.size()) {
            // Cuts the one-line subject into its pairs. For "Title: 2; Chapter: 3" the first round
            // has end 8 and colon 5, which gives "Title" and one character, "2"; start moves to
            // 10. No further "; " is found there, so min() turns npos into the length, 20, the
            // rest gives "Chapter" and "3", and start 22 ends the loop.
            const std::size_t end = std::min(line.find("; ", start), line.size());
            const std::size_t colon = line.find(": ", start);
            // A piece without ": " is skipped: the colon found is then npos or belongs to a later
            // piece, and both lie at or beyond end.
            if (colon < end)
                found[line.substr(start, colon - start)] = line.substr(colon + 2, end - colon - 2);
            start = end + 2;
        }
        return found;
    }
    }
    return {};
}

// The picture as 8-bit RGB, through ImageMagick (a PDF's through pdfimages first).
struct Decoded
{
    // The sizes stay 0 and the pixels empty when the converted picture cannot be read.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Goes through outside programs, so the pixels are judged independently of the code that wrote
// them.
Decoded decoded(const std::string &path)
{
    std::string source = path;
    if (path.ends_with(".pdf")) {
        // The second path is the prefix of the output names, so the first picture of still.pdf
        // lands beside it as still.pdf-000.png.
        EXPECT_EQ(runTool("pdfimages -png " + sh(path) + " " + sh(path)).exitCode, 0);
        source = path + "-000.png";
    }
    // The PPM comes back on standard output, so result.output holds a short text header followed
    // directly by binary pixels.
    const ToolResult result = runTool("convert " + sh(source) + " -strip -depth 8 ppm:-");
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 200);
    Decoded picture;
    int maxValue = 0;
    int consumed = 0;
    // %n stores how many characters were read but does not count towards sscanf's result, so 3
    // means that all numbers were found. A maximum of 255 means one byte per sample.
    if (std::sscanf(result.output.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxValue, &consumed) != 3
        || maxValue != 255)
        return {};
    // Exactly one whitespace byte separates header and pixels, hence the + 1. For "P6\n720
    // 576\n255\n" consumed is 14, the newline sits at index 14 and the pixels begin at 15.
    picture.rgb.assign(result.output.begin() + consumed + 1, result.output.end());
    return picture;
}

std::optional<FrameCode> frameCodeOf(const std::string &path)
{
    const Decoded picture = decoded(path);
    // Three bytes for each pixel must be there, or the decoder would read past the end of output
    // that was cut short.
    if (picture.rgb.size() != std::size_t(picture.width) * picture.height * 3)
        return std::nullopt;
    // PPM rows have no padding, so the stride is simply three times the width.
    return decodeFrameCode(picture.rgb.data(), picture.width, picture.height, picture.width * 3, PixelLayout::Rgb24);
}

class SnapSource : public ::testing::TestWithParam<SnapCase>
{
protected:
    void SetUp() override
    {
        for (const char *tool : { "exiv2", "identify", "convert", "pdfinfo", "pdfimages" }) {
            // A skip in SetUp also keeps the test body from running, so a machine without these
            // tools reports skipped tests, not failed ones.
            if (!stillmark::test::haveTool(tool))
                GTEST_SKIP() << tool << " is missing (packages: exiv2, imagemagick, poppler-utils)";
        }
    }

    // GoogleTest builds a new fixture for each test, so each has a folder of its own and equal
    // file names do not collide.
    TempFolder m_folder;
};

TEST_P(SnapSource, NamesTheFrameWhoseCodeThePictureShows)
{
    const std::string still = m_folder.file(std::string("still.") + GetParam().extension);
    const ToolResult run = snap(sh(disc("pal.iso")) + " --title 2 --time 0:00:05.5 -o " + sh(still));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::optional<FrameCode> code = frameCodeOf(still);
    ASSERT_TRUE(code.has_value()) << "no frame code in " << still;
    // PAL shows 25 frames a second: 5.5 s times 25 is 137.5, and the frame on show at that moment
    // is 137.
    EXPECT_EQ(*code, (FrameCode { 137, 2 }));
    std::map<std::string, std::string> found = recorded(still, GetParam().reader);
    EXPECT_EQ(found["Program"], "stillmark-snap " STILLMARK_TEST_VERSION);
    EXPECT_EQ(found["Disc"], "STILLMARK_PAL");
    EXPECT_EQ(found["Title"], std::to_string(code->title));
    EXPECT_EQ(found["Chapter"], "3");
    EXPECT_EQ(found["Frame"], std::to_string(code->frame));
    // The last field counts frames, not hundredths: 137 = 5 x 25 + 12, so the recorded 05.12 is
    // the same frame as the 05.5 seconds asked for.
    EXPECT_EQ(found["Time"], "0:00:05.12");
    EXPECT_EQ(found["Display aspect"], "4:3");
    EXPECT_EQ(found["Deinterlaced"], "no");
    // Reading with [] adds missing names, but those have already failed above with an empty value.
    // What this line catches is a record with additional entries.
    EXPECT_EQ(found.size(), 8u);

    // No path of the machine: neither the disc's nor the output's.
    const std::vector<uint8_t> bytes = stillmark::test::readFile(still);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find(STILLMARK_DISC_DIR), std::string::npos);
    EXPECT_EQ(text.find(m_folder.path()), std::string::npos);
}

TEST_P(SnapSource, NoSourceLeavesItOutAndTheSamePicture)
{
    const std::string with = m_folder.file(std::string("with.") + GetParam().extension);
    const std::string without = m_folder.file(std::string("without.") + GetParam().extension);
    const std::string frame = sh(disc("pal")) + " --title 1 --time 0:00:02 ";
    ASSERT_EQ(snap(frame + "-o " + sh(with)).exitCode, 0);
    ASSERT_EQ(snap(frame + "--no-source -o " + sh(without)).exitCode, 0);

    // Makes sure that the first still does carry a record; otherwise the comparison would say
    // nothing about --no-source.
    EXPECT_EQ(recorded(with, GetParam().reader).count("Frame"), 1u);
    EXPECT_TRUE(recorded(without, GetParam().reader).empty());
    const Decoded a = decoded(with);
    const Decoded b = decoded(without);
    // Without this check two failed decodes, both empty, would pass as equal pictures. 720 x 576
    // is the full PAL frame.
    ASSERT_EQ(a.rgb.size(), 720u * 576 * 3);
    EXPECT_TRUE(a.rgb == b.rgb) << "the pixels differ";
}

TEST_P(SnapSource, ShowSourcePrintsWhatItRecords)
{
    const std::string with = m_folder.file(std::string("with.") + GetParam().extension);
    const std::string without = m_folder.file(std::string("without.") + GetParam().extension);
    // Deinterlacing is switched on so that the record has to say "yes" here, where the first test
    // expects "no".
    const std::string frame = sh(disc("ntsc")) + " --title 1 --time 0:00:02 --deinterlace ";
    ASSERT_EQ(snap(frame + "-o " + sh(with)).exitCode, 0);
    ASSERT_EQ(snap(frame + "--no-source -o " + sh(without)).exitCode, 0);

    const ToolResult shown = snap("--show-source " + sh(with));
    EXPECT_EQ(shown.exitCode, 0);
    // A folder has no volume label; NTSC counts 30 frames a second.
    EXPECT_EQ(shown.output,
        "Program: stillmark-snap " STILLMARK_TEST_VERSION "\nTitle: 1\nChapter: 2\nTime: 0:00:02.00\nFrame: 60\n"
        "Display aspect: 4:3\nDeinterlaced: yes\n");
    // A file without a record is answered with a message and exit code 1, so a script can tell it
    // from a successful print.
    const ToolResult none = snap("--show-source " + sh(without));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output, "stillmark-snap: " + without + " records no source\n");
}

// Runs each SnapSource test once for each type listed. The lambda names the runs by extension,
// which works because GoogleTest wants unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryTypeThatCanHoldIt, SnapSource,
    ::testing::Values(SnapCase { "jpg", Reader::Exiv2 }, SnapCase { "png", Reader::Exiv2 },
        SnapCase { "tif", Reader::Exiv2 }, SnapCase { "jp2", Reader::Exiv2 },
        SnapCase { "gif", Reader::ImageMagickComment }, SnapCase { "pdf", Reader::Pdfinfo }),
    [](const auto &info) { return std::string(info.param.extension); });

class SnapSourceRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!stillmark::test::haveTool("exiv2") || !stillmark::test::haveTool("convert"))
            GTEST_SKIP() << "exiv2 or ImageMagick is missing";
    }
    TempFolder m_folder;
};

TEST_F(SnapSourceRuns, EveryStillOfABatchNamesItsOwnFrame)
{
    // %c in the output name becomes the chapter number, so one run writes c1.png, c2.png and
    // c3.png, the files the loop opens.
    const ToolResult run
        = snap(sh(disc("pal")) + " --title 1 --chapters --sharpest 2 -o " + sh(m_folder.file("c%c.png")));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        const std::string still = m_folder.file(std::string("c").append(std::to_string(chapter)).append(".png"));
        const std::optional<FrameCode> code = frameCodeOf(still);
        ASSERT_TRUE(code.has_value()) << still;
        std::map<std::string, std::string> found = recorded(still, Reader::Exiv2);
        // With --sharpest the frame written is recorded, wherever it lies.
        EXPECT_EQ(found["Frame"], std::to_string(code->frame)) << still;
        EXPECT_EQ(found["Title"], "1");
    }
}

TEST_F(SnapSourceRuns, ASheetNamesItsTitleButNoSingleFrame)
{
    // Written a band at a time, the source goes ahead of the pixels in the type's own blocks.
    for (const std::string type : { "jpg", "png" }) {
        SCOPED_TRACE(type);
        const std::string sheet = m_folder.file("sheet." + type);
        // A sheet shows many frames of one title, so title, aspect and deinterlacing still hold
        // for the whole picture while chapter, time and frame do not.
        ASSERT_EQ(snap(sh(disc("wide")) + " --title 1 --sheet 3x2 -o " + sh(sheet)).exitCode, 0);
        const ToolResult shown = snap("--show-source " + sh(sheet));
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_EQ(shown.output,
            "Program: stillmark-snap " STILLMARK_TEST_VERSION "\nTitle: 1\nDisplay aspect: 16:9\nDeinterlaced: no\n");
        std::map<std::string, std::string> found = recorded(sheet, Reader::Exiv2);
        EXPECT_EQ(found["Title"], "1");
        // count() is needed here: found["Frame"] would itself create the entry.
        EXPECT_EQ(found.count("Frame"), 0u);
    }
}

TEST_F(SnapSourceRuns, ShowSourceSaysWhenThereIsNothingToRead)
{
    const std::string bmp = m_folder.file("still.bmp");
    // BMP cannot hold the source, yet writing the still succeeds; only asking for the record
    // fails.
    ASSERT_EQ(snap(sh(disc("pal")) + " --title 1 --time 1 -o " + sh(bmp)).exitCode, 0);
    ToolResult shown = snap("--show-source " + sh(bmp));
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.output, "stillmark-snap: " + bmp + " records no source: a BMP file cannot hold it\n");

    shown = snap("--show-source " + sh(m_folder.file("missing.png")));
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_NE(shown.output.find("No such file or directory"), std::string::npos) << shown.output;

    // The extension promises a JPEG but the content is five letters, so the file must be reported
    // as unreadable and not as one that records no source.
    stillmark::test::writeFile(m_folder.file("notes.jpg"), { 'n', 'o', 't', 'e', 's' });
    shown = snap("--show-source " + sh(m_folder.file("notes.jpg")));
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_TRUE(shown.output.starts_with("stillmark-snap: Cannot read \"" + m_folder.file("notes.jpg") + "\""))
        << shown.output;

    // Exit code 2 marks a wrong command line, 1 a file that gives no source.
    EXPECT_EQ(snap("--show-source").exitCode, 2) << "a missing file name is a usage error";
}
}
