/*
 * Checks the table of picture formats and the encoders behind it without any outside tool. Lookups
 * by extension or path lead to a table entry, and encodeImage or writeImage turns a picture into
 * bytes through it. The tests then look at leading bytes, marker segments, refused sizes and
 * repeatability across threads. The byte buffer and the conversion from BGRX pixels are tested on
 * their own at the end.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bytebuffer.h"
#include "errors.h"
#include "imageformats.h"
#include "testpictures.h"
#include "toolrun.h"

namespace stillmark
{
namespace
{
std::string lower(std::string text)
{
    // Taking unsigned char matters, as tolower is undefined for the negative values a plain char
    // may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool startsWith(const std::vector<uint8_t> &bytes, std::string_view prefix)
{
    // The size check comes first, so a short file gives false instead of a read past its end. The
    // cast lets a prefix byte such as 0xFF match where char is signed.
    return bytes.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
            [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}
}

TEST(FormatTable, ListsTheNineteenTypesInTheDialogOrder)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        { "(JPG) JPEG Bitmap", "*.jpg" },
        { "(GIF) CompuServe Bitmap", "*.gif" },
        { "(TIF) TIFF Bitmap", "*.tif" },
        { "(PCX) PaintBrush", "*.pcx" },
        { "(PNG) Portable Network Graphics", "*.png" },
        { "(BMP) Windows & OS/2 Bitmap", "*.bmp" },
        { "(TGA) Targa Bitmap", "*.tga" },
        { "(PXM) Portable PixMap", "*.pxm" },
        { "(PPM) Portable PixMap", "*.ppm" },
        { "(PGM) Portable GreyMap", "*.pgm" },
        { "(PBM) Portable Bitmap", "*.pbm" },
        { "(JP2) JPEG2000", "*.jp2" },
        { "(J2K) JPEG2000 Code Stream", "*.j2k" },
        { "(WMF) Windows Metafile", "*.wmf" },
        { "(EMF) Enhanced Windows Metafile", "*.emf" },
        { "(PDF) Adobe PDF", "*.pdf" },
        { "(PS) PostScript Level 2", "*.ps" },
        { "(WBMP) Wireless Bitmap", "*.wbmp" },
        { "(DCX) Multipage PCX", "*.dcx" },
    };
    const auto table = formatTable();
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(table[i].caption, expected[i].first);
        EXPECT_EQ(table[i].pattern, expected[i].second);
        // The Options dialog derives the extension from the caption's parentheses.
        const std::string caption(table[i].caption);
        // In "(JPG) JPEG Bitmap" the closing parenthesis is at 4, so three characters are taken
        // from position 1: "JPG", then "jpg".
        const std::string fromCaption = lower(caption.substr(1, caption.find(')') - 1));
        EXPECT_EQ(table[i].extensions.front(), fromCaption);
        // Compares addresses: the lookup must return the table's own entry, not a copy.
        EXPECT_EQ(formatForExtension(fromCaption), &table[i]);
        EXPECT_NE(table[i].encode, nullptr);
    }
}

TEST(FormatTable, FindsTheTypeByExtensionInAnyCase)
{
    const auto table = formatTable();
    // The numbers are positions in the table counted from 0, so "PS" is 16.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        { "jpg", 0 },
        { "JPG", 0 },
        { "Jpeg", 0 },
        { "gif", 1 },
        { "TIFF", 2 },
        { "tif", 2 },
        { "PnG", 4 },
        { "wbmp", 17 },
        { "WBMP", 17 },
        { "Dcx", 18 },
        { "PS", 16 },
        { "emf", 14 },
    };
    for (const auto &[extension, index] : cases)
        EXPECT_EQ(formatForExtension(extension), &table[index]) << extension;
    // This lookup has no JPEG fallback and wants the extension without its dot; anything else
    // gives null.
    EXPECT_EQ(formatForExtension("xyz"), nullptr);
    EXPECT_EQ(formatForExtension(""), nullptr);
    EXPECT_EQ(formatForExtension(".png"), nullptr);
}

TEST(FormatTable, TakesTheTypeFromTheFileNameAndFallsBackToJpeg)
{
    // Only what follows the last dot of the file name counts: "frame.backup.bmp" is BMP, while the
    // dot in the folder "/pics.png" is ignored.
    const std::vector<std::pair<std::string, std::string_view>> cases = {
        { "/pics/frame.PNG", "PNG" },
        { "frame.tga", "TGA" },
        { "/pics/frame.backup.bmp", "BMP" },
        { "/pics/frame", "JPEG" },
        { "/pics/frame.xyz", "JPEG" },
        { "/pics.png/frame", "JPEG" },
        { "/pics/frame.", "JPEG" },
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(formatForPath(path).name, name) << path;
}

TEST(FormatTable, WritesAnUnknownExtensionAsJpegAndEveryNetpbmNameAsColourPixmap)
{
    test::TempFolder folder;
    const RgbImage picture = test::naturalPicture(9, 5);
    writeImage(picture, folder.file("frame.xyz"));
    // A JPEG file starts with these three bytes.
    EXPECT_TRUE(startsWith(test::readFile(folder.file("frame.xyz")), "\xFF\xD8\xFF"));
    for (const char *name : { "a.pxm", "a.ppm", "a.PGM", "a.pbm" }) {
        writeImage(picture, folder.file(name));
        // P6 is the raw colour type, expected here even for names ending in pgm or pbm. Width,
        // height and the largest sample value follow it.
        EXPECT_TRUE(startsWith(test::readFile(folder.file(name)), "P6\n9 5\n255\n")) << name;
    }
}

TEST(FormatTable, WritesJpegAsOneBaselineScan)
{
    const std::vector<uint8_t> jpeg = encodeImage(test::naturalPicture(64, 48), *formatForExtension("jpg"));
    int baselineFrames = 0, otherFrames = 0;
    // Walk the marker segments up to the start of the scan data.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0)
            ++baselineFrames;
        else if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            ++otherFrames;
        // Compressed data follows the scan header without a length, so the walk can't go on past
        // it.
        if (marker == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker's: a length of 16
        // moves on by 18.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    EXPECT_EQ(baselineFrames, 1);
    EXPECT_EQ(otherFrames, 0);
}

TEST(FormatTable, RefusesPicturesThatAreEmptyOrMisshapen)
{
    const ImageFormat &png = *formatForExtension("png");
    EXPECT_THROW(encodeImage(RgbImage {}, png), InvalidArgument);
    EXPECT_THROW(encodeImage(RgbImage { 0, 5, {} }, png), InvalidArgument);
    // A 2 x 2 picture needs 2 * 2 * 3 = 12 bytes; 11 is one too few.
    EXPECT_THROW(encodeImage(RgbImage { 2, 2, std::vector<uint8_t>(11) }, png), InvalidArgument);
    EXPECT_NO_THROW(encodeImage(RgbImage { 2, 2, std::vector<uint8_t>(12) }, png));
}

TEST(FormatTable, RefusesPicturesLargerThanTheFormatsHeaderCanHold)
{
    // A width of 70000 is above 65535, the largest value a 16-bit field can hold; one row keeps
    // the picture small.
    const RgbImage wide { 70000, 1, std::vector<uint8_t>(70000 * 3, 128) };
    for (const char *extension : { "pcx", "dcx", "tga", "gif", "wmf" }) {
        try {
            encodeImage(wide, *formatForExtension(extension));
            ADD_FAILURE() << extension << " accepted a 70000 pixel wide picture";
        } catch (const InvalidArgument &error) {
            // The message has to name the refused size, so the right exception for another reason
            // does not pass.
            EXPECT_NE(error.message().find("70000 x 1"), std::string::npos) << error.message();
        }
    }
    // Formats without a 16-bit limit take it.
    for (const char *extension : { "bmp", "ppm", "wbmp", "tif" })
        EXPECT_NO_THROW(encodeImage(wide, *formatForExtension(extension))) << extension;
}

TEST(FormatTable, EncodesEveryTypeOfAOnePixelPicture)
{
    const RgbImage dot { 1, 1, { 200, 100, 50 } };
    for (const ImageFormat &format : formatTable())
        EXPECT_FALSE(encodeImage(dot, format).empty()) << format.caption;
}

TEST(FormatTable, EncodesTheSameGifWhenSeveralThreadsEncodeAtOnce)
{
    const RgbImage picture = test::naturalPicture(160, 120);
    const ImageFormat &gif = *formatForExtension("gif");
    const std::vector<uint8_t> expected = encodeImage(picture, gif);
    // Sized before the threads start, so the element each thread writes to never moves.
    std::vector<std::vector<uint8_t>> results(4);
    {
        // The inner block ends by joining the threads, so every result is finished before it is
        // compared.
        std::vector<std::jthread> threads;
        for (auto &result : results)
            threads.emplace_back([&] {
                // Stops at the first wrong encoding and keeps it, so a later good one can't hide
                // it.
                for (int i = 0; i < 5 && (result.empty() || result == expected); ++i)
                    result = encodeImage(picture, gif);
            });
    }
    for (const auto &result : results)
        EXPECT_TRUE(result == expected);
}

TEST(ByteBuffer, PatchesEarlierBytesAndGrowsWithZerosWhenSeekingPastTheEnd)
{
    ByteBuffer buffer;
    buffer.put32le(0x04030201);
    buffer.seek(6);
    buffer.put8(9);
    buffer.seek(1);
    buffer.put16be(0xAABB);
    // The first write gives 1 2 3 4, the seek to 6 fills positions 4 and 5 with zeros, and the
    // big-endian AA BB replaces the 2 and 3.
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t> { 1, 0xAA, 0xBB, 4, 0, 0, 9 }));
    // The position follows the last write, 1 + 2 = 3, and does not jump to the end at 7.
    EXPECT_EQ(buffer.position(), 3u);
}
}

TEST(RgbFromBgrx, SwapsEveryPixelOfEveryWidthAndWritesNothingPastTheRows)
{
    // Widths around the four-pixel steps; a stride wider than the row, as decoders leave it.
    for (int width : { 1, 3, 4, 5, 7, 8, 9, 720 }) {
        SCOPED_TRACE(width);
        const int height = 3;
        // Twelve spare bytes end each row; a conversion that ignored the stride would go wrong
        // from the second row on.
        const std::size_t stride = std::size_t(width) * 4 + 12;
        std::vector<uint8_t> pixels(stride * height);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 37 + 11);
        const stillmark::RgbImage image = stillmark::rgbFromBgrx(pixels.data(), width, height, stride);
        // The exact size shows that no row padding was copied.
        ASSERT_EQ(image.rgb.size(), std::size_t(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t *bgrx = pixels.data() + y * stride + std::size_t(x) * 4;
                const uint8_t *rgb = image.row(y) + std::size_t(x) * 3;
                // The source order is blue, green, red, unused; red and blue change places and the
                // fourth byte is dropped.
                ASSERT_EQ(rgb[0], bgrx[2]) << x << "," << y;
                ASSERT_EQ(rgb[1], bgrx[1]) << x << "," << y;
                ASSERT_EQ(rgb[2], bgrx[0]) << x << "," << y;
            }
        }
    }
}
