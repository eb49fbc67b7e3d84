/*
 * Checks the steps between a captured picture and a saved still: the height for a chosen ratio,
 * resampling and flips, the free file name, the output folder, the name built from a disc
 * position, and the conversion to packed RGB. Picture tests use an image whose pixels encode their
 * own coordinates, so a moved pixel reveals where it came from. Naming and folder tests work on
 * real files inside a temporary directory that is removed when the test ends.
 */
#include "capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace
{
// Red and green hold the low bytes of x and y; blue holds x / 256 in its upper four bits and y /
// 256 in its lower four. Pixel (300, 260) becomes (44, 4, 17). The colours are unique while both
// sides stay within 4096.
QImage numbered(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
    return image;
}

// Creates an empty file. A failed assertion leaves only this helper, so the calling test still
// runs on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The modes are 1 for 4:3, 2 for 16:9 and 3 for 47:20. Fractions are cut, not rounded: 704 * 20 /
// 47 is 299.57 and gives 299. The height of 1 passed in shows that the result depends on the width
// alone.
TEST(GeometryTest, HeightsFollowTheRatioTable)
{
    struct Case
    {
        int width;
        int h43;
        int h169;
        int h4720;
    };
    for (const Case c : { Case { 720, 540, 405, 306 }, Case { 704, 528, 396, 299 }, Case { 352, 264, 198, 149 },
             Case { 1920, 1440, 1080, 817 } }) {
        EXPECT_EQ(Snapshot::geometryHeight(1, c.width, 1), c.h43) << c.width;
        EXPECT_EQ(Snapshot::geometryHeight(2, c.width, 1), c.h169) << c.width;
        EXPECT_EQ(Snapshot::geometryHeight(3, c.width, 1), c.h4720) << c.width;
    }
    // Any other mode tried here returns the given height unchanged.
    for (int other : { 0, -1, 4, 7 })
        EXPECT_EQ(Snapshot::geometryHeight(other, 720, 576), 576) << other;
    const int h470 = Snapshot::geometryHeight(3, 470, 1);
    // 470 * 20 / 47 is exactly 200, where a floating-point result a hair below would be cut to
    // 199, so both are accepted.
    EXPECT_TRUE(h470 == 199 || h470 == 200);
}

TEST(GeometryTest, ResampleByPointSamplingToTheNewHeight)
{
    QImage picture = numbered(720, 576);
    Snapshot::applyGeometryAndFlips(picture, 2, false, false);
    ASSERT_EQ(picture.size(), QSize(720, 405));
    // Point sampling copies whole source rows, in order, without blending.
    const QImage source = numbered(720, 576);
    int previous = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb first = picture.pixel(0, y);
        // Recovers the source row from the colour: source row 300 has green 44 and a low blue
        // nibble of 1, giving 256 + 44.
        const int row = (qBlue(first) % 16) * 256 + qGreen(first);
        // Going from 576 rows to 405 skips rows but must not repeat or reorder them, hence
        // strictly greater.
        ASSERT_GT(row, previous);
        previous = row;
        for (int x = 0; x < 720; x += 37)
            ASSERT_EQ(picture.pixel(x, y), source.pixel(x, row));
    }

    // 540 is already the 4:3 height for 720, so the picture must come back untouched.
    QImage fits = numbered(720, 540);
    const QImage before = fits;
    Snapshot::applyGeometryAndFlips(fits, 1, false, false);
    EXPECT_EQ(fits, before);

    QImage asIs = numbered(720, 576);
    Snapshot::applyGeometryAndFlips(asIs, 0, false, false);
    EXPECT_EQ(asIs.size(), QSize(720, 576));
}

// The third argument flips top to bottom, the fourth left to right.
TEST(GeometryTest, BothFlipsTurnThePictureHalfWay)
{
    const QImage original = numbered(40, 30);
    QImage vertical = original;
    Snapshot::applyGeometryAndFlips(vertical, 0, true, false);
    EXPECT_EQ(vertical.pixel(3, 0), original.pixel(3, 29));
    QImage horizontal = original;
    Snapshot::applyGeometryAndFlips(horizontal, 0, false, true);
    EXPECT_EQ(horizontal.pixel(0, 4), original.pixel(39, 4));
    QImage both = original;
    Snapshot::applyGeometryAndFlips(both, 0, true, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(both.pixel(x, y), original.pixel(39 - x, 29 - y));
}

TEST(NamingTest, TakesTheSmallestFreeNumberWithTheCurrentExtension)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // The folder is joined as it stands, so it must end in a slash.
    EXPECT_EQ(Snapshot::nextFreeName(folder, "snapshot", "jpg"), folder + "snapshot_1.jpg");
    touch(folder + "snapshot_1.jpg");
    touch(folder + "snapshot_3.jpg");
    // The gap at 2 is filled before counting goes past 3; once it is taken, the next free number
    // is 4.
    EXPECT_EQ(Snapshot::nextFreeName(folder, "snapshot", "jpg"), folder + "snapshot_2.jpg");
    touch(folder + "snapshot_2.jpg");
    EXPECT_EQ(Snapshot::nextFreeName(folder, "snapshot", "jpg"), folder + "snapshot_4.jpg");
    touch(folder + "shot_1.png");
    // The png does not block the number, because the whole name including the extension is
    // compared.
    EXPECT_EQ(Snapshot::nextFreeName(folder, "shot", "jpg"), folder + "shot_1.jpg");
    EXPECT_EQ(Snapshot::nextFreeName(folder, "", "jpg"), folder + "_1.jpg");
    // A directory occupies a name just as a file does.
    QDir(folder).mkdir("dir_1.jpg");
    EXPECT_EQ(Snapshot::nextFreeName(folder, "dir", "jpg"), folder + "dir_2.jpg");
}

TEST(OutputFolderTest, CreatesAMissingFolderOrFallsBack)
{
    QTemporaryDir dir;
    const QString nested = dir.path() + "/a/b/c/";
    EXPECT_EQ(Snapshot::usableOutputFolder(nested, "/fallback/"), nested);
    EXPECT_TRUE(QDir(nested).exists());

    touch(dir.path() + "/file");
    // A regular file stands where a parent folder would be needed, so the path cannot be created.
    EXPECT_EQ(Snapshot::usableOutputFolder(dir.path() + "/file/sub/", "/fallback/"), "/fallback/");
    EXPECT_EQ(Snapshot::usableOutputFolder("", "/fallback/"), "/fallback/");
}

// Blank labels become DVD, and characters that file systems reject, control characters and a
// leading dot become underscores. The first row is frame 2087: 83 seconds at 25 frames each, with
// 12 left over, or 0-01-23.12. Title and chapter 0 give "menu" in place of the numbers. A negative
// frame with a rate of 0 must yield time zero and not divide by it.
TEST(DiscPlaceNameTest, SaysLabelTitleChapterAndTimeInCharactersEveryFileSystemTakes)
{
    struct Case
    {
        const char *label;
        int title;
        int chapter;
        qint64 frame;
        int fps;
        const char *name;
    };
    const Case cases[] = {
        { "MYDISC", 1, 2, (60 + 23) * 25 + 12, 25, "MYDISC_t01_c02_0-01-23.12" },
        { "", 3, 1, 0, 25, "DVD_t03_c01_0-00-00.00" },
        { "   ", 12, 34, 0, 25, "DVD_t12_c34_0-00-00.00" },
        // The frame within its second counts at the title's rate; hours are not padded.
        { "NTSC", 2, 3, (10 * 3600 + 5) * 30 + 29, 30, "NTSC_t02_c03_10-00-05.29" },
        { "A/B\\C:D*E?F\"G<H>I|J", 1, 1, 0, 25, "A_B_C_D_E_F_G_H_I_J_t01_c01_0-00-00.00" },
        { "TAB\tNL\nDEL\x7f", 1, 1, 0, 25, "TAB_NL_DEL__t01_c01_0-00-00.00" },
        { ".HIDDEN", 1, 1, 0, 25, "_HIDDEN_t01_c01_0-00-00.00" },
        // A label is text, never a pattern.
        { "100%1", 1, 1, 0, 25, "100%1_t01_c01_0-00-00.00" },
        { "MYDISC", 0, 0, 25 + 3, 25, "MYDISC_menu_0-00-01.03" },
        { "ODD", 1, 1, -5, 0, "ODD_t01_c01_0-00-00.00" },
    };
    for (const Case &c : cases) {
        Snapshot::DiscPlace place;
        place.volumeLabel = QString::fromUtf8(c.label);
        place.title = c.title;
        place.chapter = c.chapter;
        place.frameIndex = c.frame;
        place.framesPerSecond = c.fps;
        EXPECT_EQ(Snapshot::discPlaceName(place).toStdString(), c.name) << c.label;
    }
}

TEST(ConversionTest, KeepsEveryPixelExactly)
{
    // 37 pixels of three bytes make rows of 111 bytes, not a multiple of four, so a mix-up over
    // row padding would shift the colours.
    const QImage picture = numbered(37, 23);
    const stillmark::RgbImage rgb = Snapshot::toRgbImage(picture);
    ASSERT_EQ(rgb.width, 37);
    ASSERT_EQ(rgb.height, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const QRgb p = picture.pixel(x, y);
            const uint8_t *q = rgb.row(y) + x * 3;
            ASSERT_EQ(q[0], qRed(p));
            ASSERT_EQ(q[1], qGreen(p));
            ASSERT_EQ(q[2], qBlue(p));
        }
}
}
