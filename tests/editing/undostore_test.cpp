/*
 * Checks the undo history by pushing plain pictures whose colour number tells which copy comes
 * back. Undo hands copies back newest first and removes them, and the store's size shows what was
 * dropped or refused.
 */
#include "undostore.h"

#include <gtest/gtest.h>

namespace
{

QImage picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(UndoStore, UndoRestoresTheNewestCopyAndDropsIt)
{
    UndoStore store;
    store.push(picture(4, 4, 0xff000001));
    store.push(picture(4, 4, 0xff000002));
    QImage current = picture(4, 4, 0xff000003);
    ASSERT_TRUE(store.undo(current));
    EXPECT_EQ(current.pixel(0, 0), 0xff000002);
    ASSERT_TRUE(store.undo(current));
    EXPECT_EQ(current.pixel(0, 0), 0xff000001);
    // A failed undo leaves the caller's picture alone, here still colour 1.
    EXPECT_FALSE(store.undo(current)) << "no redo, nothing left";
    EXPECT_EQ(current.pixel(0, 0), 0xff000001);
}

TEST(UndoStore, KeepsTheLastSixAndSkipsPicturesUnderTwoPixels)
{
    UndoStore store;
    for (QRgb i = 1; i <= 7; ++i)
        store.push(picture(3, 2, 0xff000000 | i));
    EXPECT_EQ(store.size(), 6);
    QImage current;
    for (QRgb expected = 7; expected >= 2; --expected) {
        ASSERT_TRUE(store.undo(current));
        EXPECT_EQ(current.pixel(0, 0), 0xff000000 | expected);
    }
    EXPECT_EQ(store.size(), 0) << "the first copy was dropped by the seventh push";

    // Both sides need two pixels: 1 x 50 and 50 x 1 are refused, 2 x 2 is the smallest kept.
    store.push(picture(1, 50, 0xff000000));
    store.push(picture(50, 1, 0xff000000));
    store.push(QImage());
    EXPECT_EQ(store.size(), 0);
    store.push(picture(2, 2, 0xff000000));
    EXPECT_EQ(store.size(), 1);
}

}
