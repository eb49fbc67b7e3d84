// Each written file is read back by a tool a user would open it with, never by our own code.

#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageformats.h"
#include "testpictures.h"
#include "toolrun.h"

namespace stillmark
{
namespace
{
// Marks a lossless case. The test compares it with == and then checks bytes, not a PSNR.
constexpr double exact = std::numeric_limits<double>::infinity();

// Which test picture a case uses. FewColours lets a palette format such as GIF be lossless, and
// BlackAndWhite does the same for the one-bit WBMP.
enum class Picture
{
    Natural,
    FewColours,
    BlackAndWhite,
};

// Chooses the branch of readBack. All but Ghostscript give pixels to compare.
enum class Reader
{
    ImageMagick, // identify for type, size and depth; convert for the pixels
    Wmf2svg, // libwmf: the bitmap record comes out as a PNG beside the SVG
    Emf2svg, // libemf2svg: the bitmap record comes out inline as a PNG
    Poppler, // pdfinfo for the page, pdfimages for the embedded picture
    Ghostscript, // interprets the PostScript program
};

// One row of the table at the end of this test: what to write, how to read it back and how close
// the result must be.
struct ReadBackCase
{
    const char *extension;
    Picture picture;
    int width;
    int height;
    Reader reader;
    // Only readByImageMagick looks at it, so the cases for other readers leave it empty.
    const char *magick; // ImageMagick's name of the type it found
    double minPsnr; // dB; exact: every sample equal
};

// GoogleTest finds this by its name and argument type and uses it in messages, which would
// otherwise show the struct's raw bytes.
void PrintTo(const ReadBackCase &c, std::ostream *os)
{
    *os << c.extension << " " << c.width << "x" << c.height;
}

RgbImage makePicture(const ReadBackCase &c)
{
    switch (c.picture) {
    case Picture::FewColours:
        return test::fewColourPicture(c.width, c.height);
    case Picture::BlackAndWhite:
        return test::blackAndWhitePicture(c.width, c.height);
    case Picture::Natural:
        // Natural leaves the switch for the return below, which also gives every path a value.
        break;
    }
    return test::naturalPicture(c.width, c.height);
}

std::vector<uint8_t> pixelsByImageMagick(const std::string &path)
{
    // "rgb:-" writes bare samples to standard output with no header, three bytes a pixel at depth
    // 8. The result can be compared with RgbImage::rgb directly: 37 x 23 gives 2553 bytes.
    const test::ToolResult result = test::runTool("convert " + test::quoted(path) + " -depth 8 rgb:-");
    // The output may be pixel data, so the message shows only its start. The check is not fatal; a
    // short result also fails the caller's size check.
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 300);
    return { result.output.begin(), result.output.end() };
}

std::vector<uint8_t> decodeBase64(const std::string &text)
{
    std::vector<uint8_t> bytes;
    // Holds the bits not yet written out, with bits counting how many of its low ones are still
    // pending. Older bits are shifted out at the top or cut off by the cast to a byte.
    uint32_t accumulator = 0;
    int bits = 0;
    // Characters outside the alphabet, such as the "=" padding and line breaks, are skipped and
    // add no bits.
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else
            continue;
        accumulator = accumulator << 6 | static_cast<uint32_t>(value);
        bits += 6;
        // Each character brings six bits, and a byte leaves once eight are pending. For "TW" the
        // values 19 and 22 make 1238 in 12 bits; 1238 >> 4 is 77, the letter M, and four bits stay
        // for the next byte.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(accumulator >> bits));
        }
    }
    return bytes;
}

// Runs one case through the outside reader named in it. The helpers report mismatches with
// non-fatal checks and still return what pixels they got, so the test body decides on the picture
// itself.
class ReadBack : public ::testing::TestWithParam<ReadBackCase>
{
protected:
    void SetUp() override
    {
        // Every case asks for all the tools, not just its own, so one missing tool skips the whole
        // suite. A skip in SetUp also keeps the test body from running.
        for (const char *tool : { "identify", "convert", "tiffinfo", "pdfinfo", "pdfimages", "gs", "opj_dump",
                 "wmf2svg", "emf2svg-conv", "pamfile" }) {
            if (!test::haveTool(tool))
                GTEST_SKIP() << tool << " is missing (packages: imagemagick, libtiff-tools, poppler-utils, "
                             << "ghostscript, libopenjp2-tools, libwmf-bin, emf2svg, netpbm)";
        }
    }

    // Returns the pixels the reader found.
    std::vector<uint8_t> readBack(const ReadBackCase &c, const std::string &path)
    {
        switch (c.reader) {
        case Reader::ImageMagick:
            return readByImageMagick(c, path);
        case Reader::Wmf2svg:
            return readByWmf2svg(c, path);
        case Reader::Emf2svg:
            return readByEmf2svg(c, path);
        case Reader::Poppler:
            return readByPoppler(c, path);
        case Reader::Ghostscript:
            // The PostScript file is checked as a program, not as pixels. The empty result is
            // expected, and the test returns before comparing sizes.
            checkPostScript(path);
            return {};
        }
        // Reached only by a value that is none of the enumerators.
        return {};
    }

    std::vector<uint8_t> readByImageMagick(const ReadBackCase &c, const std::string &path)
    {
        // Asks for type, width, height, depth and colour type on one line, in the order the sscanf
        // below reads them.
        const test::ToolResult identify
            = test::runTool("identify -format '%m %w %h %[bit-depth] %[type]\\n' " + test::quoted(path));
        EXPECT_EQ(identify.exitCode, 0) << identify.output;
        std::string magick, type;
        int width = 0, height = 0, depth = 0;
        // Zeroed, so both texts are empty if sscanf matches nothing. The limit of 63 characters
        // leaves room for the terminator.
        char typeText[64] = {};
        char magickText[64] = {};
        std::sscanf(identify.output.c_str(), "%63s %d %d %d %63s", magickText, &width, &height, &depth, typeText);
        magick = magickText;
        type = typeText;
        EXPECT_EQ(magick, c.magick);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // WBMP has one bit per pixel, so it is checked by its colour type instead of a depth of 8.
        if (magick == "WBMP") {
            EXPECT_EQ(type, "Bilevel");
        } else {
            EXPECT_EQ(depth, 8);
            // Comparing only the start also accepts longer names such as TrueColorAlpha.
            EXPECT_TRUE(type.starts_with("TrueColor") || type.starts_with("Palette") || type == "Grayscale") << type;
        }
        return pixelsByImageMagick(path);
    }

    std::vector<uint8_t> readByWmf2svg(const ReadBackCase &c, const std::string &path)
    {
        const std::string svg = path + ".svg";
        const test::ToolResult result = test::runTool("wmf2svg -o " + test::quoted(svg) + " " + test::quoted(path));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // The SVG is read only after a successful run; otherwise the text stays empty and the
        // checks below fail with the tool's output already reported.
        const std::string text = result.exitCode == 0
            ? std::string(reinterpret_cast<const char *>(test::readFile(svg).data()), test::readFile(svg).size())
            : "";
        const std::string size
            = "width=\"" + std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) + "\"";
        // The drawing has to measure one unit per pixel, so the size in the file's header is
        // checked along with the bitmap.
        EXPECT_NE(text.find("<svg " + size), std::string::npos) << text;
        std::smatch match;
        // Without an image element the empty result fails the size check in the test.
        if (!std::regex_search(text, match, std::regex("<image [^>]*xlink:href=\"([^\"]+)\"")))
            return {};
        const std::string png = match[1].str();
        // The link may be absolute or relative. A relative one is resolved against the folder of
        // the written file, because the SVG lies there too.
        return pixelsByImageMagick(png.starts_with('/') ? png : path.substr(0, path.find_last_of('/') + 1) + png);
    }

    std::vector<uint8_t> readByEmf2svg(const ReadBackCase &c, const std::string &path)
    {
        const std::string svg = path + ".svg";
        const test::ToolResult result
            = test::runTool("emf2svg-conv -i " + test::quoted(path) + " -o " + test::quoted(svg));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const std::vector<uint8_t> bytes = test::readFile(svg);
        const std::string text(bytes.begin(), bytes.end());
        std::smatch match;
        // Groups 1 and 2 are the width and height, group 3 the Base64 text of the PNG.
        const std::regex image(
            "<image width=\"([0-9.]+)\" height=\"([0-9.]+)\"[^>]*href=\"data:image/png;base64,([^\"]+)\"");
        if (!std::regex_search(text, match, image)) {
            ADD_FAILURE() << "no picture in " << text.substr(0, 300);
            return {};
        }
        // Read as floating point, because the pattern allows sizes with decimals.
        EXPECT_EQ(std::stod(match[1].str()), c.width);
        EXPECT_EQ(std::stod(match[2].str()), c.height);
        const std::string png = path + ".png";
        // ImageMagick reads files here, so the inline picture is first stored beside the SVG.
        test::writeFile(png, decodeBase64(match[3].str()));
        return pixelsByImageMagick(png);
    }

    std::vector<uint8_t> readByPoppler(const ReadBackCase &c, const std::string &path)
    {
        const test::ToolResult info = test::runTool("pdfinfo " + test::quoted(path));
        EXPECT_EQ(info.exitCode, 0) << info.output;
        // The run of spaces is part of pdfinfo's column layout and has to match exactly.
        EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("Page size:       595 x 842 pts"), std::string::npos) << info.output;
        const test::ToolResult list = test::runTool("pdfimages -list " + test::quoted(path));
        std::smatch match;
        // Matches the line for page 1, image 0: its width and height are captured, then rgb, 3
        // components and 8 bits are required. The leading line break keeps the match at the start
        // of a row.
        const std::regex row("\\n\\s*1\\s+0\\s+image\\s+(\\d+)\\s+(\\d+)\\s+rgb\\s+3\\s+8 ");
        EXPECT_TRUE(std::regex_search(list.output, match, row)) << list.output;
        // The check above is not fatal, and stoi would throw on the empty text of a failed match.
        if (!match.empty()) {
            EXPECT_EQ(std::stoi(match[1].str()), c.width);
            EXPECT_EQ(std::stoi(match[2].str()), c.height);
        }
        const std::string prefix = path + "-image";
        const test::ToolResult extract
            = test::runTool("pdfimages -png " + test::quoted(path) + " " + test::quoted(prefix));
        EXPECT_EQ(extract.exitCode, 0) << extract.output;
        // pdfimages adds a running number to the prefix, and the first picture gets 000.
        return pixelsByImageMagick(prefix + "-000.png");
    }

    void checkPostScript(const std::string &path)
    {
        const std::vector<uint8_t> bytes = test::readFile(path);
        const std::string text(bytes.begin(), bytes.end());
        // Document comments are meant for programs that never run the PostScript, so Ghostscript
        // would accept the file without them. That is why they are checked as text.
        EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0\n"));
        EXPECT_NE(text.find("\n%%LanguageLevel: 2\n"), std::string::npos);
        EXPECT_NE(text.find("\n%%DocumentMedia: A4 595 842 0 () ()\n"), std::string::npos) << text.substr(0, 600);
        // The nullpage device runs the whole program but draws nothing, so this tests the
        // PostScript itself.
        const test::ToolResult gs
            = test::runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + test::quoted(path));
        EXPECT_EQ(gs.exitCode, 0) << gs.output;
        // With -q a good run prints nothing, so any text is a warning or an error.
        EXPECT_EQ(gs.output, "");
    }
};

TEST_P(ReadBack, GivesBackTheTypeSizeAndPicture)
{
    const ReadBackCase &c = GetParam();
    test::TempFolder folder;
    const RgbImage picture = makePicture(c);
    const std::string path = folder.file(std::string("snapshot.") + c.extension);
    writeImage(picture, path);

    const std::vector<uint8_t> pixels = readBack(c, path);
    // checkPostScript has already made all the checks for this reader, and pixels is empty.
    if (c.reader == Reader::Ghostscript)
        return;
    // Fatal, because the comparisons below go sample by sample and need equal lengths.
    ASSERT_EQ(pixels.size(), picture.rgb.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing both pictures byte by byte; the
    // PSNR tells how far apart they are.
    if (c.minPsnr == exact)
        EXPECT_TRUE(pixels == picture.rgb) << "PSNR " << test::psnr(pixels, picture.rgb) << " dB";
    else
        EXPECT_GE(test::psnr(pixels, picture.rgb), c.minPsnr);
}

// PSNR bounds: JPEG at quality 80 stays above 33 dB on a frame-like 720 x 576 picture and
// above 26 dB on the grainy, edge-heavy 37 x 23 one; JPEG 2000 aims at 40 dB and stays
// above 38 at both sizes. GIF of a picture with more than 256 colours is quantised,
// above 33 dB.
INSTANTIATE_TEST_SUITE_P(EveryType, ReadBack,
    ::testing::Values(ReadBackCase { "jpg", Picture::Natural, 37, 23, Reader::ImageMagick, "JPEG", 26.0 },
        ReadBackCase { "jpg", Picture::Natural, 720, 576, Reader::ImageMagick, "JPEG", 33.0 },
        ReadBackCase { "gif", Picture::FewColours, 37, 23, Reader::ImageMagick, "GIF", exact },
        ReadBackCase { "gif", Picture::Natural, 720, 576, Reader::ImageMagick, "GIF", 33.0 },
        ReadBackCase { "tif", Picture::Natural, 37, 23, Reader::ImageMagick, "TIFF", exact },
        ReadBackCase { "pcx", Picture::Natural, 37, 23, Reader::ImageMagick, "PCX", exact },
        ReadBackCase { "pcx", Picture::FewColours, 720, 576, Reader::ImageMagick, "PCX", exact },
        ReadBackCase { "png", Picture::Natural, 37, 23, Reader::ImageMagick, "PNG", exact },
        ReadBackCase { "png", Picture::Natural, 720, 576, Reader::ImageMagick, "PNG", exact },
        ReadBackCase { "bmp", Picture::Natural, 37, 23, Reader::ImageMagick, "BMP3", exact },
        ReadBackCase { "tga", Picture::Natural, 37, 23, Reader::ImageMagick, "TGA", exact },
        ReadBackCase { "tga", Picture::FewColours, 720, 576, Reader::ImageMagick, "TGA", exact },
        ReadBackCase { "pxm", Picture::Natural, 37, 23, Reader::ImageMagick, "PPM", exact },
        ReadBackCase { "ppm", Picture::Natural, 37, 23, Reader::ImageMagick, "PPM", exact },
        ReadBackCase { "pgm", Picture::Natural, 37, 23, Reader::ImageMagick, "PPM", exact },
        ReadBackCase { "pbm", Picture::Natural, 37, 23, Reader::ImageMagick, "PPM", exact },
        ReadBackCase { "jp2", Picture::Natural, 37, 23, Reader::ImageMagick, "JP2", 38.0 },
        ReadBackCase { "jp2", Picture::Natural, 720, 576, Reader::ImageMagick, "JP2", 38.0 },
        ReadBackCase { "j2k", Picture::Natural, 37, 23, Reader::ImageMagick, "J2K", 38.0 },
        ReadBackCase { "wmf", Picture::Natural, 37, 23, Reader::Wmf2svg, "", exact },
        ReadBackCase { "emf", Picture::Natural, 37, 23, Reader::Emf2svg, "", exact },
        ReadBackCase { "pdf", Picture::Natural, 37, 23, Reader::Poppler, "", exact },
        ReadBackCase { "pdf", Picture::Natural, 720, 576, Reader::Poppler, "", exact },
        ReadBackCase { "ps", Picture::Natural, 37, 23, Reader::Ghostscript, "", exact },
        ReadBackCase { "wbmp", Picture::BlackAndWhite, 37, 23, Reader::ImageMagick, "WBMP", exact },
        ReadBackCase { "dcx", Picture::Natural, 37, 23, Reader::ImageMagick, "DCX", exact }));
}
}

namespace stillmark
{
namespace
{
struct ToolCheck
{
    const char *extension;
    const char *command; // the file's path is appended
    // Each text must occur somewhere in the output; their order is not checked.
    std::vector<std::string> expected;
};

// Has no SetUp of its own, so a case is skipped only when its own tool is missing.
class FileDetails : public ::testing::TestWithParam<ToolCheck>
{
};

void PrintTo(const ToolCheck &c, std::ostream *os)
{
    *os << c.extension;
}

TEST_P(FileDetails, AreAsTheReaderReportsThem)
{
    const ToolCheck &c = GetParam();
    // The tool is the first word: "opj_dump -i" gives "opj_dump". For "tiffinfo" there is no
    // space, find returns npos and substr takes the whole text.
    const std::string tool = std::string(c.command).substr(0, std::string(c.command).find(' '));
    if (!test::haveTool(tool))
        GTEST_SKIP() << tool << " is missing";
    test::TempFolder folder;
    const std::string path = folder.file(std::string("snapshot.") + c.extension);
    writeImage(test::naturalPicture(37, 23), path);
    const test::ToolResult result = test::runTool(std::string(c.command) + " " + test::quoted(path));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const std::string &text : c.expected)
        EXPECT_NE(result.output.find(text), std::string::npos) << text << " not in:\n" << result.output;
}

// The od cases look at the file's first bytes: -N sets how many, -An leaves out the offsets, and
// the spaces in the expected text are od's own padding. With -tu4 the bytes are read as 32-bit
// numbers in the machine's byte order. The types jp2 and j2k come twice, once through opj_dump and
// once as raw bytes.
INSTANTIATE_TEST_SUITE_P(EveryToolThatKnowsTheType, FileDetails,
    ::testing::Values(
        // Quality 80, one sequential (baseline) scan.
        ToolCheck { "jpg", "identify -format '%Q %[interlace] %[jpeg:sampling-factor]'", { "80 None 2x2,1x1,1x1" } },
        ToolCheck { "gif", "head -c 6", { "GIF89a" } },
        ToolCheck { "tif", "tiffinfo",
            { "Image Width: 37 Image Length: 23", "Bits/Sample: 8", "Compression Scheme: None",
                "Photometric Interpretation: RGB color", "Samples/Pixel: 3" } },
        ToolCheck { "pcx", "od -An -tu1 -N4", { "10   5   1   8" } },
        ToolCheck { "png", "identify -format '%[interlace] %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]'",
            { "None 8 2" } },
        ToolCheck { "bmp", "identify -format '%m %[bmp:number-colors]'", { "BMP3" } },
        ToolCheck { "tga", "od -An -tu1 -N3", { "0   0  10" } },
        ToolCheck { "pxm", "pamfile", { "PPM raw, 37 by 23  maxval 255" } },
        ToolCheck { "pgm", "pamfile", { "PPM raw, 37 by 23  maxval 255" } },
        ToolCheck { "pbm", "pamfile", { "PPM raw, 37 by 23  maxval 255" } },
        ToolCheck { "jp2", "opj_dump -i", { "x1=37, y1=23", "numcomps=3", "prec=8" } },
        ToolCheck { "j2k", "opj_dump -i", { "x1=37, y1=23", "numcomps=3", "prec=8" } },
        ToolCheck { "jp2", "od -An -tx1 -N12", { "00 00 00 0c 6a 50 20 20 0d 0a 87 0a" } },
        ToolCheck { "j2k", "od -An -tx1 -N4", { "ff 4f ff 51" } },
        ToolCheck { "dcx", "od -An -tu4 -N8", { "987654321", "4100" } }));

// The page's marks lie inside the 36 pt margins, centred, with the picture's proportions.
class PagePlacement : public ::testing::TestWithParam<std::tuple<const char *, int, int>>
{
};

TEST_P(PagePlacement, CentresThePictureInsideTheMarginsKeepingItsShape)
{
    if (!test::haveTool("gs"))
        GTEST_SKIP() << "gs is missing";
    const auto [extension, width, height] = GetParam();
    test::TempFolder folder;
    const std::string path = folder.file(std::string("page.") + extension);
    writeImage(test::naturalPicture(width, height), path);
    // The bbox device draws no page; it reports the smallest box around everything the page marks,
    // which here is the picture.
    const test::ToolResult bbox = test::runTool("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + test::quoted(path));
    double left = 0, bottom = 0, right = 0, top = 0;
    // Ghostscript also prints a box rounded to whole points; this picks the one with decimals.
    const std::size_t at = bbox.output.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << bbox.output;
    // In a scanf format two percent signs stand for one, so four match the two in the output. All
    // four numbers must be read before they are used.
    ASSERT_EQ(
        std::sscanf(bbox.output.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &left, &bottom, &right, &top),
        4);
    // Half a point of slack on each side: the box may run from 35.5 to 559.5 across and to 806.5
    // upwards.
    EXPECT_GE(left, 36 - 0.5);
    EXPECT_GE(bottom, 36 - 0.5);
    EXPECT_LE(right, 595 - 36 + 0.5);
    EXPECT_LE(top, 842 - 36 + 0.5);
    // Scaled as large as fits: one side spans the space between the margins.
    EXPECT_TRUE(std::abs(right - left - 523) < 1.0 || std::abs(top - bottom - 770) < 1.0);
    // An A4 page of 595 x 842 points has its centre at 297.5 and 421.
    EXPECT_NEAR((left + right) / 2, 595 / 2.0, 1.0);
    EXPECT_NEAR((bottom + top) / 2, 842 / 2.0, 1.0);
    // Catches a picture stretched to fill the space, which would still be centred and inside the
    // margins.
    EXPECT_NEAR((right - left) / (top - bottom), static_cast<double>(width) / height, 0.02);
}

// 720 x 576 is limited by the width and becomes 523 points wide and 418.4 high. 23 x 101 is
// limited by the height and becomes 770 high and about 175.3 wide. 37 x 23 shows that a small
// picture is enlarged too.
INSTANTIATE_TEST_SUITE_P(WideTallAndSmall, PagePlacement,
    ::testing::Values(std::make_tuple("pdf", 720, 576), std::make_tuple("ps", 720, 576),
        std::make_tuple("pdf", 23, 101), std::make_tuple("ps", 23, 101), std::make_tuple("ps", 37, 23)));

// A second, unrelated decoder for the lossless types: the Netpbm converters.
class NetpbmReadBack : public ::testing::TestWithParam<std::pair<const char *, const char *>>
{
};

TEST_P(NetpbmReadBack, GivesBackEveryPixel)
{
    const auto [extension, converter] = GetParam();
    if (!test::haveTool(converter))
        GTEST_SKIP() << converter << " is missing";
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(37, 23);
    const std::string path = folder.file(std::string("snapshot.") + extension);
    writeImage(picture, path);
    // The converter's messages are dropped, so only the picture reaches the parser. pamtopnm turns
    // it into plain decimal text, and as the last command of the pipe it supplies the exit code.
    const test::ToolResult result
        = test::runTool(std::string(converter) + " " + test::quoted(path) + " 2>/dev/null | pamtopnm -plain");
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream in(result.output);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // P3 is the plain colour type; a grey or bilevel result would have another number here and
    // fewer samples per pixel.
    EXPECT_EQ(magic, "P3");
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
    EXPECT_EQ(maxValue, 255);
    std::vector<uint8_t> pixels;
    // Reads to the end of the text, so missing or surplus samples show up as a different length in
    // the comparison.
    for (int value; in >> value;)
        pixels.push_back(static_cast<uint8_t>(value));
    EXPECT_TRUE(pixels == picture.rgb);
}

// A ppm file is Netpbm already, so pnmtopnm only passes it on and keeps the command the same for
// all types.
INSTANTIATE_TEST_SUITE_P(LosslessTypes, NetpbmReadBack,
    ::testing::Values(std::make_pair("tif", "tifftopnm"), std::make_pair("pcx", "pcxtoppm"),
        std::make_pair("png", "pngtopnm"), std::make_pair("bmp", "bmptopnm"), std::make_pair("tga", "tgatoppm"),
        std::make_pair("ppm", "pnmtopnm")));

TEST(Wbmp, KeepsTheOverallBrightnessOfAPhotographByDithering)
{
    if (!test::haveTool("convert"))
        GTEST_SKIP() << "convert is missing";
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(160, 120);
    writeImage(picture, folder.file("frame.wbmp"));
    const std::vector<uint8_t> pixels = pixelsByImageMagick(folder.file("frame.wbmp"));
    ASSERT_EQ(pixels.size(), picture.rgb.size());
    double original = 0, written = 0;
    // Goes pixel by pixel. The original's brightness is a weighted sum whose weights add up to 1,
    // so it stays between 0 and 255. The written picture is black and white with three equal
    // channels, so the first one is enough.
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        original += 0.299 * picture.rgb[i] + 0.587 * picture.rgb[i + 1] + 0.114 * picture.rgb[i + 2];
        written += pixels[i];
    }
    const double count = static_cast<double>(pixels.size() / 3);
    // Dithering keeps the average, not the single pixels: an average of 100 needs about 39 percent
    // white pixels, as 0.392 * 255 is about 100. A plain threshold could move it much further than
    // 4.
    EXPECT_NEAR(written / count, original / count, 4.0);
}

TEST(Emf, IsAWellFormedRecordChain)
{
    const RgbImage picture = test::naturalPicture(37, 23);
    const std::vector<uint8_t> file = encodeImage(picture, *formatForExtension("emf"));
    // Reads a little-endian 32-bit number. at() throws past the end, so a truncated file fails the
    // test instead of being read out of bounds.
    auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(file.at(at)) | static_cast<uint32_t>(file.at(at + 1)) << 8
            | static_cast<uint32_t>(file.at(at + 2)) << 16 | static_cast<uint32_t>(file.at(at + 3)) << 24;
    };
    // Makes sure the header fields read below at fixed offsets are there.
    ASSERT_GE(file.size(), 108u);
    EXPECT_EQ(u32(0), 1u); // header record first
    EXPECT_EQ(std::string(file.begin() + 40, file.begin() + 44), " EMF");
    EXPECT_EQ(u32(48), file.size()); // size in the header
    EXPECT_EQ(u32(16), 36u); // bounds, inclusive
    EXPECT_EQ(u32(20), 22u);
    std::vector<uint32_t> types;
    std::size_t at = 0;
    // Each record starts with its type and its size, and the size includes those eight bytes, so
    // adding it leads to the next record.
    while (at < file.size()) {
        const uint32_t size = u32(at + 4);
        ASSERT_EQ(size % 4, 0u);
        // Also keeps the loop moving: a size of 0 would never end it.
        ASSERT_GE(size, 8u);
        // With this check the walk can stop only exactly at the end of the file, so the last
        // record can't run past it.
        ASSERT_LE(at + size, file.size());
        types.push_back(u32(at));
        at += size;
    }
    EXPECT_EQ(types, (std::vector<uint32_t> { 1, 81, 14 })); // header, StretchDIBits, end of file
    // The header carries its own record count, itself included, and it has to agree with the three
    // records found.
    EXPECT_EQ(u32(52), types.size());
}
}
}
