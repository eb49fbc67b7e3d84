// A still's source: the items and their text forms, each carrying type read back by a tool a
// user would read it with (exiv2, ImageMagick, pdfinfo), the pictures the same with and without
// it, and our own read-back.

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "errors.h"
#include "imageformats.h"
#include "sourcefields.h"
#include "sourcereader.h"
#include "stillsource.h"
#include "testpictures.h"
#include "toolrun.h"

namespace stillmark
{
// GoogleTest finds this overload by argument-dependent lookup, so it stands in the namespace of
// SourceField and not in the unnamed one below.
void PrintTo(const SourceField &field, std::ostream *os)
{
    *os << field.name << ": " << field.value;
}

namespace
{
using test::filmPlace;

// What filmPlace() must yield, in order; a later test relies on Frame being at index 5. Time and
// frame agree at 25 frames a second: 83 * 25 + 12 = 2087.
const SourceFields filmFields { { "Program", "Stillmark 1.0.0.0" }, { "Disc", "STILLMARK_PAL" }, { "Title", "1" },
    { "Chapter", "2" }, { "Time", "0:01:23.12" }, { "Frame", "2087" }, { "Display aspect", "16:9" },
    { "Deinterlaced", "no" } };
const std::string filmLine = "Program: Stillmark 1.0.0.0; Disc: STILLMARK_PAL; Title: 1; Chapter: 2; "
                             "Time: 0:01:23.12; Frame: 2087; Display aspect: 16:9; Deinterlaced: no";

TEST(StillSourceTest, ListsTheKnownItemsInTheirOrder)
{
    EXPECT_EQ(sourceFields(filmPlace()), filmFields);
    EXPECT_EQ(sourceLine(filmFields), filmLine);
    EXPECT_EQ(sourceHeadline(filmPlace()), "STILLMARK_PAL, title 1, chapter 2, 0:01:23.12");
}

TEST(StillSourceTest, LeavesOutWhatIsNotKnown)
{
    StillSource menu;
    menu.program = "stillmark-snap 1.0.0.0";
    menu.title = 0;
    menu.chapter = 3; // a menu has no chapter
    menu.frameIndex = 40;
    menu.framesPerSecond = 30;
    // Title 0 reads as "menu" and suppresses the chapter, although one is set. Frame 40 at 30
    // frames a second is one second and 10 frames, hence 0:00:01.10. Disc, display aspect and
    // deinterlacing were never set, so they have no item.
    EXPECT_EQ(sourceFields(menu),
        (SourceFields { { "Program", "stillmark-snap 1.0.0.0" }, { "Title", "menu" }, { "Time", "0:00:01.10" },
            { "Frame", "40" } }));
    EXPECT_EQ(sourceHeadline(menu), "menu, 0:00:01.10");
    EXPECT_TRUE(sourceFields(StillSource {}).empty());
}

TEST(StillSourceTest, TimesCountFramesWithinTheirSecond)
{
    EXPECT_EQ(sourceTimeText(0, 25), "0:00:00.00");
    // The digits after the point are a frame number, not hundredths of a second: the last frame of
    // a second at 25 a second is .24, not .96.
    EXPECT_EQ(sourceTimeText(24, 25), "0:00:00.24");
    // 3723 seconds are 1 * 3600 + 2 * 60 + 3, and the 7 frames left over are padded to two digits.
    EXPECT_EQ(sourceTimeText(25 * 3723 + 7, 25), "1:02:03.07");
    EXPECT_EQ(sourceTimeText(180, 30), "0:00:06.00");
}

TEST(StillSourceTest, KeepsALabelOnOneLineAndReadsItBack)
{
    StillSource source = filmPlace();
    // The tab must become a single blank, and the blanks and line break at the ends must go. A
    // line break kept inside the value would split the item in the lines form.
    source.volumeLabel = " NUIT;\tD'ÉTÉ; Title: 9\n ";
    const SourceFields fields = sourceFields(source);
    // Stops the test here if the list is too short, since the next line reads index 1.
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[1].value, "NUIT; D'ÉTÉ; Title: 9");
    // The line form cannot tell a label's "; Title: " from the next item; the lines form can.
    EXPECT_EQ(parseSourceText(sourceLines(fields)), fields);
    // This label contains "; " as well, but what follows it has no "Name: " shape, so even the
    // line form reads back whole.
    source.volumeLabel = "NUIT; D'ÉTÉ";
    EXPECT_EQ(parseSourceText(sourceLine(sourceFields(source))), sourceFields(source));
}

TEST(StillSourceTest, ReadingTextIgnoresWhatIsNoItem)
{
    EXPECT_TRUE(parseSourceText("").empty());
    // An item needs a colon followed by a blank, so "Program:missing blank" does not count as one.
    EXPECT_TRUE(parseSourceText("Made with love\nProgram:missing blank").empty());
    // Carriage returns before the line breaks must not end up in the values, and a leading line
    // that is no item does not stop the reading.
    EXPECT_EQ(
        parseSourceText("Hello\r\nTitle: 4\r\nFrame: 9\r\n"), (SourceFields { { "Title", "4" }, { "Frame", "9" } }));
    EXPECT_EQ(parseSourceText("Hello; Title: 4; Frame: 9"), (SourceFields { { "Title", "4" }, { "Frame", "9" } }));
}

// How a user would see what a file of the type records.
enum class Reader
{
    Exiv2, // exiv2 -pa: EXIF and XMP
    Exiv2XmpOnly, // exiv2 -pa, where the type's convention is XMP alone
    ImageMagickComment, // identify's %c
    Pdfinfo, // the document information
};

struct SourceCase
{
    const char *extension;
    Reader reader;
};

// SourceCase lives in the unnamed namespace, so its printer must be here too for GoogleTest to
// find it.
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.extension;
}

// The lines of a tool's output that `line` matches, as its first group -> its second.
std::map<std::string, std::string> toolItems(const std::string &command, const std::regex &line)
{
    const test::ToolResult result = test::runTool(command);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one. A failed tool is therefore reported and its output still parsed.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> items;
    std::smatch match;
    std::size_t start = 0;
    while (start < result.output.size()) {
        const std::size_t end = result.output.find('\n', start);
        // On a last line without a line break `end` is npos; the count is then far too large and
        // substr cuts it to what remains. The text needs a name of its own because `match` keeps
        // iterators into it.
        const std::string text = result.output.substr(start, end - start);
        // The whole line has to match, so headings and other output are passed over. If a key
        // comes twice, the later line wins.
        if (std::regex_match(text, match, line))
            items[match[1].str()] = match[2].str();
        start = end == std::string::npos ? result.output.size() : end + 1;
    }
    return items;
}

// exiv2 -pa: "key  type  count  value" a line.
std::map<std::string, std::string> exiv2Items(const std::string &path)
{
    // A line such as "Xmp.stillmark.Frame  XmpText  4  2087" gives the key Xmp.stillmark.Frame and
    // the value 2087. Type and count are matched but not kept, and the value may contain blanks.
    return toolItems("exiv2 -pa " + test::quoted(path), std::regex(R"((\S+)\s+\S+\s+\d+\s+(.*))"));
}

// pdfinfo: "Name:  value" a line.
std::map<std::string, std::string> pdfinfoItems(const std::string &path)
{
    // The name cannot contain a colon, so the line is split at its first one. A Subject that
    // itself reads "Program: ...; Disc: ..." stays whole as the value.
    return toolItems("pdfinfo " + test::quoted(path), std::regex(R"(([A-Za-z ]+):\s+(.*))"));
}

// Returns the picture as bare RGB, three bytes a pixel with no header, decoded by ImageMagick
// instead of our own code. For a PDF the embedded image is extracted first, so that the stored
// pixels are compared and not a rendered page.
std::vector<uint8_t> decodedPixels(const std::string &path)
{
    std::string source = path;
    if (path.ends_with(".pdf")) {
        const test::ToolResult extract
            = test::runTool("pdfimages -png " + test::quoted(path) + " " + test::quoted(path));
        EXPECT_EQ(extract.exitCode, 0) << extract.output;
        // pdfimages appends a number and the extension to the prefix it is given: with.pdf yields
        // with.pdf-000.png for its first image.
        source = path + "-000.png";
    }
    const test::ToolResult result = test::runTool("convert " + test::quoted(source) + " -depth 8 rgb:-");
    // The output may be raw pixels, so the message shows no more than its first 300 bytes.
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 300);
    return { result.output.begin(), result.output.end() };
}

class SourceInFile : public ::testing::TestWithParam<SourceCase>
{
protected:
    // Writes the same picture twice, with and without a source, for the test body to compare. A
    // skip here returns before any file is written, and GoogleTest then does not run the body.
    void SetUp() override
    {
        for (const char *tool : { "exiv2", "identify", "convert", "pdfinfo", "pdfimages" }) {
            if (!test::haveTool(tool))
                GTEST_SKIP() << tool << " is missing (packages: exiv2, imagemagick, poppler-utils)";
        }
        WriteOptions options;
        options.source = filmPlace();
        m_with = m_folder.file(std::string("with.") + GetParam().extension);
        m_without = m_folder.file(std::string("without.") + GetParam().extension);
        writeImage(m_picture, m_with, options);
        writeImage(m_picture, m_without);
    }

    test::TempFolder m_folder;
    const RgbImage m_picture = test::naturalPicture(96, 64);
    std::string m_with;
    std::string m_without;
};

TEST_P(SourceInFile, IsWhatTheUsualReaderShows)
{
    switch (GetParam().reader) {
    case Reader::Exiv2:
    case Reader::Exiv2XmpOnly: {
        // Not const, because operator[] inserts an empty string for a missing key. An item the
        // tool does not list thus shows up as a plain mismatch.
        std::map<std::string, std::string> items = exiv2Items(m_with);
        EXPECT_EQ(items["Xmp.xmp.CreatorTool"], "Stillmark 1.0.0.0");
        EXPECT_EQ(items["Xmp.stillmark.Disc"], "STILLMARK_PAL");
        EXPECT_EQ(items["Xmp.stillmark.Title"], "1");
        EXPECT_EQ(items["Xmp.stillmark.Chapter"], "2");
        EXPECT_EQ(items["Xmp.stillmark.Time"], "0:01:23.12");
        EXPECT_EQ(items["Xmp.stillmark.Frame"], "2087");
        EXPECT_EQ(items["Xmp.stillmark.DisplayAspect"], "16:9");
        EXPECT_EQ(items["Xmp.stillmark.Deinterlaced"], "no");
        if (GetParam().reader == Reader::Exiv2) {
            EXPECT_EQ(items["Exif.Image.Software"], "Stillmark 1.0.0.0");
            EXPECT_EQ(items["Exif.Image.ImageDescription"], filmLine);
        } else {
            // Counted instead of looked up, as a lookup would add the key and could not tell a
            // missing entry from an empty one.
            EXPECT_EQ(items.count("Exif.Image.Software"), 0u);
        }
        break;
    }
    case Reader::ImageMagickComment: {
        const test::ToolResult comment = test::runTool("identify -format '%c' " + test::quoted(m_with));
        EXPECT_EQ(comment.exitCode, 0);
        // The comment holds the lines form without its final line break.
        EXPECT_EQ(comment.output,
            "Program: Stillmark 1.0.0.0\nDisc: STILLMARK_PAL\nTitle: 1\nChapter: 2\nTime: 0:01:23.12\n"
            "Frame: 2087\nDisplay aspect: 16:9\nDeinterlaced: no");
        break;
    }
    case Reader::Pdfinfo: {
        std::map<std::string, std::string> items = pdfinfoItems(m_with);
        // The document's Title is the short headline; the complete one-line form goes into
        // Subject, from which the items can be parsed again.
        EXPECT_EQ(items["Title"], "STILLMARK_PAL, title 1, chapter 2, 0:01:23.12");
        EXPECT_EQ(items["Subject"], filmLine);
        EXPECT_EQ(items["Keywords"], "DVD-Video, STILLMARK_PAL, title 1, chapter 2, 0:01:23.12");
        EXPECT_EQ(items["Creator"], "Stillmark 1.0.0.0");
        break;
    }
    }
}

TEST_P(SourceInFile, IsAbsentWithoutASource)
{
    switch (GetParam().reader) {
    case Reader::Exiv2:
    case Reader::Exiv2XmpOnly:
        // A TIFF's own tags are EXIF's too; none of the source's is there.
        for (const auto &[key, value] : exiv2Items(m_without)) {
            EXPECT_FALSE(key.starts_with("Xmp.")) << key;
            EXPECT_NE(key, "Exif.Image.Software");
            EXPECT_NE(key, "Exif.Image.ImageDescription");
        }
        break;
    case Reader::ImageMagickComment:
        EXPECT_EQ(test::runTool("identify -format '%c' " + test::quoted(m_without)).output, "");
        break;
    case Reader::Pdfinfo: {
        std::map<std::string, std::string> items = pdfinfoItems(m_without);
        EXPECT_EQ(items.count("Subject"), 0u);
        EXPECT_EQ(items.count("Title"), 0u);
        // Creator remains without a source, but as the bare name; the version comes with the
        // source's program item.
        EXPECT_EQ(items["Creator"], "Stillmark");
        break;
    }
    }
}

TEST_P(SourceInFile, LeavesThePictureAsItIs)
{
    const std::vector<uint8_t> with = decodedPixels(m_with);
    // Two decodings that failed alike would compare equal, so the size is checked first: 96 * 64 *
    // 3 = 18432 bytes.
    ASSERT_EQ(with.size(), m_picture.rgb.size());
    // The comparison is with the file written without a source, not with m_picture, because JPEG
    // is lossy and GIF has a limited palette. EXPECT_TRUE keeps a mismatch from printing the pixel
    // bytes.
    EXPECT_TRUE(with == decodedPixels(m_without));
}

TEST_P(SourceInFile, IsReadBackByTheProgram)
{
    EXPECT_EQ(readStillSourceFile(m_with), filmFields);
    EXPECT_TRUE(readStillSourceFile(m_without).empty());
}

// The last argument names each case by its extension. GoogleTest requires these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryTypeThatCanHoldIt, SourceInFile,
    ::testing::Values(SourceCase { "jpg", Reader::Exiv2 }, SourceCase { "png", Reader::Exiv2 },
        SourceCase { "tif", Reader::Exiv2 }, SourceCase { "jp2", Reader::Exiv2XmpOnly },
        SourceCase { "gif", Reader::ImageMagickComment }, SourceCase { "pdf", Reader::Pdfinfo }),
    [](const auto &info) { return std::string(info.param.extension); });

TEST(SourceInFileTest, EveryTypeThatCanHoldItIsTested)
{
    // Guards the list of cases above: a format that gains a carrier in formatTable() fails here
    // until it is added. The expected order is the table's, which differs from that of the cases.
    std::vector<std::string> carrying;
    for (const ImageFormat &format : formatTable()) {
        if (format.sourceCarrier != SourceCarrier::None)
            carrying.emplace_back(format.extensions.front());
    }
    EXPECT_EQ(carrying, (std::vector<std::string> { "jpg", "gif", "tif", "png", "jp2", "pdf" }));
}

// A PostScript file names the moment it was made.
std::vector<uint8_t> withoutCreationDate(std::vector<uint8_t> bytes)
{
    std::string text(bytes.begin(), bytes.end());
    const std::size_t date = text.find("%%CreationDate:");
    // Erases up to the line break but not the break itself. Types without such a line pass through
    // unchanged, so the caller can apply this to all of them.
    if (date != std::string::npos)
        text.erase(date, text.find('\n', date) - date);
    return { text.begin(), text.end() };
}

TEST(SourceInFileTest, TypesThatCannotHoldItAreWrittenAsWithout)
{
    WriteOptions options;
    options.source = filmPlace();
    const RgbImage picture = test::naturalPicture(37, 23);
    for (const ImageFormat &format : formatTable()) {
        if (format.sourceCarrier != SourceCarrier::None)
            continue;
        // WBMP has one bit a pixel and is given a picture of just black and white. The conditional
        // makes a temporary copy, which lives as long as the reference bound to it.
        const RgbImage &input = format.name == "WBMP" ? test::blackAndWhitePicture(37, 23) : picture;
        EXPECT_TRUE(
            withoutCreationDate(encodeImage(input, format, options)) == withoutCreationDate(encodeImage(input, format)))
            << format.caption;
    }
}

TEST(SourceInFileTest, AUnicodeLabelSurvivesEveryCarrier)
{
    StillSource source = filmPlace();
    // Accented letters and Japanese together fit no single-byte Latin encoding, so each carrier
    // has to keep real Unicode. The "; " inside also tests the one-line form.
    source.volumeLabel = "NUIT D'ÉTÉ; 東京";
    WriteOptions options;
    options.source = source;
    test::TempFolder folder;
    for (const char *extension : { "jpg", "png", "tif", "jp2", "gif", "pdf" }) {
        const std::string path = folder.file(std::string("still.") + extension);
        writeImage(test::naturalPicture(16, 16), path, options);
        EXPECT_EQ(readStillSourceFile(path), sourceFields(source)) << extension;
    }
    if (test::haveTool("pdfinfo")) {
        EXPECT_EQ(pdfinfoItems(folder.file("still.pdf"))["Title"], "NUIT D'ÉTÉ; 東京, title 1, chapter 2, 0:01:23.12");
    }
}

TEST(SourceInFileTest, AFileExiv2CannotRewriteIsKeptWithAWarning)
{
    // The head of a PNG: Exiv2 gives up on it, and the bytes come back as they were.
    std::vector<uint8_t> damaged = encodeImage(test::naturalPicture(16, 16), *formatForExtension("png"));
    // The signature takes 8 bytes and the IHDR chunk 25, which makes 33. The remaining 7 end
    // inside the next chunk's 8-byte length and type, so the file still looks like a PNG but
    // breaks off there.
    damaged.resize(40);
    testing::internal::CaptureStderr();
    const std::vector<uint8_t> result = withSourceFields(damaged, *formatForExtension("png"), filmPlace());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result == damaged);
    EXPECT_NE(log.find("stillmark.formats warning: The PNG file is saved without its source"), std::string::npos)
        << log;
}

TEST(SourceInFileTest, StillsWrittenOnSeveralThreadsEachKeepTheirOwn)
{
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(32, 24);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The folder
        // and picture are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 6; ++i) {
                WriteOptions options;
                options.source = filmPlace();
                // Thread and turn make up the frame number, 0 to 5, 100 to 105 and so on up to
                // 305. It is also the file name, so a source that strayed between threads shows as
                // a mismatch.
                options.source->frameIndex = t * 100 + i;
                const char *extension = i % 2 == 0 ? "jpg" : "png";
                writeImage(picture, folder.file(std::to_string(t * 100 + i) + "." + extension), options);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 6; ++i) {
            const int frame = t * 100 + i;
            const SourceFields fields
                = readStillSourceFile(folder.file(std::to_string(frame) + "." + (i % 2 == 0 ? "jpg" : "png")));
            // Guards the index below, where Frame is the sixth item.
            ASSERT_EQ(fields.size(), filmFields.size());
            EXPECT_EQ(fields[5], (SourceField { "Frame", std::to_string(frame) }));
        }
    }
}

TEST(SourceReaderTest, SaysWhenAFileCannotBeRead)
{
    test::TempFolder folder;
    EXPECT_THROW(readStillSourceFile(folder.file("missing.png")), RuntimeError);
    EXPECT_THROW(readStillSourceFile(folder.path()), RuntimeError);
    // The file opens and reads without trouble, but its content is no PNG whatever its name says.
    test::writeFile(folder.file("text.png"), { 'h', 'e', 'l', 'l', 'o' });
    EXPECT_THROW(readStillSourceFile(folder.file("text.png")), RuntimeError);
    // Only half of a GIF's six-byte signature, which must be reported as an error and not as a
    // file without a source.
    test::writeFile(folder.file("short.gif"), { 'G', 'I', 'F' });
    EXPECT_THROW(readStillSourceFile(folder.file("short.gif")), RuntimeError);
}

std::vector<uint8_t> bytesOf(std::string_view text)
{
    return { text.begin(), text.end() };
}

TEST(SourceReaderTest, ReadsTheDocumentInformationOfAnyPdfWriter)
{
    // Literal strings with escapes, a UTF-16 hex string, a name value, an older revision, and
    // an object whose number ends like the one wanted.
    const std::vector<uint8_t> pdf = bytesOf("%PDF-1.4\n"
                                             "1 0 obj\n<< /Subject (old) >>\nendobj\n"
                                             "11 0 obj\n<< /Subject (wrong) >>\nendobj\n"
                                             "trailer\n<< /Info 1 0 R >>\n"
                                             "1 0 obj\n<< /Trapped /False /Creator (a\\(b\\) \\101\\\nc\\n)\n"
                                             "   /Subject <FEFF 0054 0069 0074 006C 0065 003A 0020 00C9 D83D DE00> >>\n"
                                             "endobj\ntrailer\n<< /Size 2 /Root 3 0 R /Info 1 0 R >>\n%%EOF\n");
    // Escaped parentheses become plain ones, \101 is octal for A, and a backslash before a line
    // break joins the lines, which gives "Ac". The closing \n is a real line break.
    EXPECT_EQ(pdfInfoText(pdf, "Creator"), "a(b) Ac\n");
    // FEFF marks the string as UTF-16, and the pair D83D DE00 combines to U+1F600. Neither "old"
    // nor "wrong" may appear: the later definition of object 1 counts, and "11 0 obj" must not be
    // taken for it.
    EXPECT_EQ(pdfInfoText(pdf, "Subject"), "Title: \u00C9\U0001F600");
    EXPECT_EQ(pdfInfoText(pdf, "Title"), "");
    // The trailer points to an object 9 that is not there, which gives empty text and no error.
    EXPECT_EQ(pdfInfoText(bytesOf("%PDF-1.4\ntrailer << /Info 9 0 R >>"), "Subject"), "");
}

TEST(SourceReaderTest, GathersEveryGifComment)
{
    WriteOptions options;
    options.source = filmPlace();
    const std::vector<uint8_t> gif = encodeImage(test::fewColourPicture(8, 8), *formatForExtension("gif"), options);
    // sourceLines ends every item with a line break, while the comment is stored without the last
    // one, so one character is cut off.
    EXPECT_EQ(gifComments(gif), sourceLines(filmFields).substr(0, sourceLines(filmFields).size() - 1));
    EXPECT_EQ(gifComments(encodeImage(test::fewColourPicture(8, 8), *formatForExtension("gif"))), "");
}

TEST(SourceReaderTest, ADamagedGifOrPdfGivesWhatPrecedesTheDamage)
{
    WriteOptions options;
    options.source = filmPlace();
    for (const char *extension : { "gif", "pdf" }) {
        const std::vector<uint8_t> whole
            = encodeImage(test::naturalPicture(16, 16), *formatForExtension(extension), options);
        // Cuts the file at about a hundred lengths, starting with none at all. The step is at
        // least 1, since a file of under 97 bytes would otherwise give a step of 0 and an endless
        // loop.
        for (std::size_t size = 0; size < whole.size(); size += std::max<std::size_t>(1, whole.size() / 97)) {
            const std::vector<uint8_t> head(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            try {
                const SourceFields fields = readStillSource(head);
                // Damage may cost items but never add any. RuntimeError is the one exception
                // accepted; another type would escape the handler and fail the test.
                EXPECT_LE(fields.size(), filmFields.size()) << extension << " " << size;
            } catch (const RuntimeError &) {
                // Too short to be the type at all.
            }
        }
    }
}
}
}
