// Pictures written row by row: the same files as written whole, the source recorded where the
// type holds it, and nothing left behind when writing fails or stops half-way.

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "errors.h"
#include "imageformats.h"
#include "rowwriter.h"
#include "sourcereader.h"
#include "stillsource.h"
#include "testpictures.h"
#include "toolrun.h"

namespace stillmark
{
namespace
{
const std::vector<uint8_t> oldContent = { 'o', 'l', 'd' };
const char *const rowTypes[] = { "ppm", "bmp", "png", "jpg" };

/// Writes the picture's rows in uneven runs, so that no encoder can count on whole bands.
void writeInRuns(RowWriter &writer, const RgbImage &picture)
{
    int y = 0;
    for (int run = 1; y < picture.height; run = run * 3 % 11 + 1) {
        const int count = std::min(run, picture.height - y);
        writer.write(picture.row(y), count);
        y += count;
    }
}

/// Files may grow to `bytes` while it lives; beyond, a write fails as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

TEST(RowWriter, WritesTheSameFileAsTheWholePicture)
{
    test::TempFolder folder;
    // An odd width gives BMP's rows their padding.
    const RgbImage picture = test::naturalPicture(97, 61);
    for (const char *type : rowTypes) {
        SCOPED_TRACE(type);
        const std::string path = folder.file(std::string("rows.") + type);
        RowWriter writer(path, picture.width, picture.height);
        writeInRuns(writer, picture);
        writer.finish();
        EXPECT_EQ(test::readFile(path), encodeImage(picture, *formatForExtension(type)));
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string> { "rows.bmp", "rows.jpg", "rows.png", "rows.ppm" }));
}

TEST(RowWriter, RecordsTheSourceAsEveryReaderFindsIt)
{
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(64, 48);
    WriteOptions options;
    options.source = test::filmPlace();
    for (const char *type : { "png", "jpg" }) {
        SCOPED_TRACE(type);
        const std::string path = folder.file(std::string("rows.") + type);
        RowWriter writer(path, picture.width, picture.height, options);
        writeInRuns(writer, picture);
        writer.finish();
        EXPECT_EQ(readStillSourceFile(path), sourceFields(test::filmPlace()));
        // EXIF on its own, as a reader that knows no XMP finds it (Exiv2 0.27 lists what a
        // PNG's eXIf holds twice).
        if (test::haveTool("exiv2")) {
            const std::string line = sourceLine(sourceFields(test::filmPlace())) + "\n";
            const std::string exif
                = test::runTool("exiv2 -q -Pv -g Exif.Image.ImageDescription " + test::quoted(path)).output;
            EXPECT_TRUE(exif == line || exif == line + line) << exif;
        }
        // The pixels are those written without the source.
        const std::string plain = folder.file(std::string("plain.") + type);
        writeImage(picture, plain);
        if (test::haveTool("convert")) {
            EXPECT_EQ(test::runTool("convert " + test::quoted(path) + " ppm:-").output,
                test::runTool("convert " + test::quoted(plain) + " ppm:-").output);
        }
    }
}

TEST(RowWriter, LeavesNothingButTheOldFileWhenItFailsOrStopsHalfWay)
{
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(400, 300);
    for (const char *type : rowTypes) {
        SCOPED_TRACE(type);
        const std::string name = std::string("picture.") + type;
        const std::string path = folder.file(name);
        test::writeFile(path, oldContent);
        {
            // Stopped: dropped before its last rows.
            RowWriter writer(path, picture.width, picture.height);
            writer.write(picture.row(0), picture.height / 2);
        }
        EXPECT_EQ(folder.entries(), std::vector<std::string> { name });
        try {
            // The disk fills up half-way (an encoder buffers some rows, so it may come at the end).
            const FileSizeLimit limit(8000);
            RowWriter writer(path, picture.width, picture.height);
            writeInRuns(writer, picture);
            writer.finish();
            ADD_FAILURE() << "a file larger than the disk's room was written";
        } catch (const RuntimeError &error) {
            EXPECT_EQ(error.message(), "Cannot save \"" + path + "\": " + std::strerror(EFBIG));
        }
        try {
            RowWriter writer(path, picture.width, picture.height);
            writer.write(picture.row(0), picture.height - 1);
            writer.finish();
            ADD_FAILURE() << "a picture short of a row was written";
        } catch (const InvalidArgument &error) {
            EXPECT_NE(error.message().find("299 of its 300 rows"), std::string::npos) << error.message();
        }
        EXPECT_EQ(folder.entries(), std::vector<std::string> { name });
        EXPECT_EQ(test::readFile(path), oldContent);
        std::filesystem::remove(path);
    }
}

TEST(RowWriter, RefusesBeforeMakingAnyFileWhatTheTypeCannotHold)
{
    test::TempFolder folder;
    const struct
    {
        const char *name;
        int width;
        int height;
        const char *says;
    } cases[] = {
        // Past 4 GB.
        { "huge.bmp", 40000, 40000, "too large for a BMP file" },
        { "wide.jpg", 70000, 8, "A JPEG file holds at most" },
        { "whole.tga", 8, 8, "only written whole" },
        { "empty.png", 0, 8, "empty picture" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            RowWriter writer(folder.file(c.name), c.width, c.height);
            ADD_FAILURE() << "the picture was begun";
        } catch (const InvalidArgument &error) {
            EXPECT_NE(error.message().find(c.says), std::string::npos) << error.message();
            EXPECT_NE(error.message().find(folder.file(c.name)), std::string::npos) << error.message();
        }
    }
    EXPECT_TRUE(folder.entries().empty());
}
}
}
