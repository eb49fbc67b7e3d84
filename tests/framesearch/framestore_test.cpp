/*
 * Checks a store that takes pictures one after another, hands them back by index and moves their
 * data to a temporary file in the background. A memory use of zero is the sign that everything
 * queued has been written, so tests wait for it before they read from the file. The pictures come
 * from fixed seeds, which lets a test make the expected one again.
 */
#include "framestore.h"

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <QColor>

namespace
{
// Random bytes hardly compress, which makes these pictures the opposite case to frameLike.
QImage noise(int width, int height, QImage::Format format, unsigned seed)
{
    QImage image(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        // A row is padded to a multiple of 4 bytes, so bytesPerLine can exceed the pixel data: 35
        // pixels of RGB888 take 105 bytes in a row of 108.
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            row[i] = uchar(random());
    }
    if (format == QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

/// A video-like picture: smooth with a little grain, so it compresses as real frames do.
QImage frameLike(int width, int height, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x + int(seed)) % 256, (y * 2) % 256, int((x + y + random() % 6) % 256));
    }
    return image;
}

/// The writer runs at a low priority: on a busy machine it may take a while, never forever.
bool drained(const FrameStore &store)
{
    // The deadline turns a writer that hangs into a failed test instead of an endless one. The
    // store is asked once more after the loop, so the result tells which of the two ended it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (store.memoryBytes() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return store.memoryBytes() == 0;
}

TEST(FrameStore, GivesEveryPictureBackBitForBitWhileQueuedAndOnceWritten)
{
    QImage indexed(31, 9, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(10, 20, 30), qRgb(200, 100, 0) });
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x * y) % 2));
    const QImage pictures[] = {
        noise(720, 576, QImage::Format_RGB32, 1),
        noise(33, 17, QImage::Format_ARGB32, 2),
        noise(35, 7, QImage::Format_RGB888, 3),
        noise(9, 5, QImage::Format_Grayscale8, 4),
        noise(1, 1, QImage::Format_RGB32, 5),
        frameLike(720, 405, 6),
    };
    FrameStore store;
    for (const QImage &picture : pictures)
        store.append(picture);
    // append returns the index of the picture, here 6 after the six in the array.
    const int indexedAt = store.append(indexed);
    // The first pass reads at once, when pictures may still be queued. It ends by waiting for the
    // writer, so the second pass finds nothing in memory and must use the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as soon as appended" : "read back from the file");
        for (int i = 0; i < int(std::size(pictures)); ++i) {
            EXPECT_EQ(store.image(i), pictures[i]) << "picture " << i;
            EXPECT_EQ(store.size(i), pictures[i].size());
        }
        // A picture with a colour table comes back as plain colours, the same ones.
        EXPECT_EQ(store.image(indexedAt), indexed.convertToFormat(QImage::Format_ARGB32));
        ASSERT_TRUE(drained(store));
    }
    EXPECT_TRUE(store.usesFile());
    EXPECT_TRUE(store.image(-1).isNull());
    EXPECT_TRUE(store.image(store.count()).isNull());
}

TEST(FrameStore, ClearStartsAfreshEvenWithWritesUnderWay)
{
    FrameStore store;
    // Each frame is 720 * 576 * 4 = 1658880 bytes, about 33 MB for the twenty, so the writer is
    // probably still busy when clear is called.
    for (unsigned i = 0; i < 20; ++i)
        store.append(frameLike(720, 576, i));
    store.clear();
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(store.image(0).isNull());
    std::vector<QImage> kept;
    // Another size and other seeds than before, so data of a cleared frame that turned up under a
    // new index would not compare equal.
    for (unsigned i = 0; i < 3; ++i) {
        kept.push_back(frameLike(352, 288, 100 + i));
        store.append(kept.back());
    }
    ASSERT_TRUE(drained(store));
    ASSERT_EQ(store.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.image(i), kept[size_t(i)]);
}

TEST(FrameStore, ManyFramesLeaveLittleInMemory)
{
    FrameStore store;
    // Uncompressed, these frames would take about 99.5 MB; after draining, the store must report 0
    // bytes in memory.
    for (unsigned i = 0; i < 60; ++i)
        store.append(frameLike(720, 576, i));
    ASSERT_TRUE(drained(store));
    EXPECT_EQ(store.count(), 60);
    EXPECT_EQ(store.image(37), frameLike(720, 576, 37));
}

TEST(FrameStore, WithoutATemporaryFolderKeepsTheFramesCompressedInMemory)
{
    // A file where the folder should be: no temporary file can be made, even as root.
    FrameStore store(QStringLiteral(STILLMARK_SOURCE_DIR "/CMakeLists.txt"));
    EXPECT_FALSE(store.usesFile());
    for (unsigned i = 0; i < 4; ++i)
        store.append(frameLike(720, 576, i));
    // drained cannot be used here, because without a file the compressed frames stay in memory and
    // the count does not reach zero. The loop waits for compression to bring four frames below the
    // size of a raw one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (store.memoryBytes() >= size_t(720 * 576 * 4) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(store.memoryBytes(), size_t(720 * 576 * 4)) << "four frames compressed, less than one raw";
    EXPECT_GT(store.memoryBytes(), 0u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(store.image(int(i)), frameLike(720, 576, i));
}
}
