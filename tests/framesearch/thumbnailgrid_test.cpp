/*
 * Checks a scrolling grid of pictures by sending it mouse and key events and by reading the pixels
 * it paints. The fixture gives it a fixed window and cell size, so positions can be worked out in
 * advance. Selection, mark and tool tips are addressed by picture index, and clearing the grid
 * resets them together with the pictures.
 */
#include "thumbnailgrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace
{
QImage solid(QColor colour, int width = 160, int height = 120)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ThumbnailGridTest : public ::testing::Test
{
protected:
    // The grid is shown so that it is laid out before tests ask for thumbnail positions or grab
    // its pixels.
    void SetUp() override
    {
        m_grid.resize(600, 400);
        m_grid.setThumbWidth(100);
        m_grid.setThumbHeight(100);
        m_grid.show();
    }
    void fill(int count)
    {
        // Steps of 37 degrees in hue give neighbours clearly different colours.
        for (int i = 0; i < count; ++i)
            m_grid.appendImage(solid(QColor::fromHsv((i * 37) % 360, 200, 200)));
    }
    // A snapshot in viewport coordinates, the same ones thumbnailRect uses. It must be taken again
    // after a change to the grid.
    QImage shown() { return m_grid.viewport()->grab().toImage(); }

    ThumbnailGrid m_grid;
};

TEST_F(ThumbnailGridTest, TheMouseSelectsOneThumbnailAndTheKeyboardDoesNothing)
{
    fill(12);
    EXPECT_EQ(m_grid.selectedIndex(), -1);
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, m_grid.thumbnailRect(5).center());
    EXPECT_EQ(m_grid.selectedIndex(), 5);
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, m_grid.thumbnailRect(2).center());
    EXPECT_EQ(m_grid.selectedIndex(), 2);
    // Empty ground past the last thumbnail keeps the selection.
    QTest::mouseClick(m_grid.viewport(), Qt::LeftButton, {}, QPoint(590, 390));
    EXPECT_EQ(m_grid.selectedIndex(), 2);

    // The keys tried would normally scroll a scroll area, so the bar's position is checked as well
    // as the selection.
    const int scrolled = m_grid.verticalScrollBar()->value();
    for (int key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Space })
        QTest::keyClick(&m_grid, Qt::Key(key));
    EXPECT_EQ(m_grid.selectedIndex(), 2);
    EXPECT_EQ(m_grid.verticalScrollBar()->value(), scrolled);
}

TEST_F(ThumbnailGridTest, SelectLastScrollsItIntoViewAndClearForgetsEverything)
{
    // A 600 by 400 window holds at most 6 by 4 cells of 100, so the last of 60 pictures lies out
    // of view at first.
    fill(60);
    m_grid.selectLast();
    EXPECT_EQ(m_grid.selectedIndex(), 59);
    EXPECT_TRUE(m_grid.viewport()->rect().contains(m_grid.thumbnailRect(59)));
    EXPECT_EQ(m_grid.image(59), solid(QColor::fromHsv((59 * 37) % 360, 200, 200))) << "full size kept";

    m_grid.clear();
    EXPECT_EQ(m_grid.count(), 0);
    EXPECT_EQ(m_grid.selectedIndex(), -1);
    EXPECT_TRUE(m_grid.image(0).isNull());
}

TEST_F(ThumbnailGridTest, ThumbnailsSitOnALightGroundWithASoftShadowAndFollowTheirSize)
{
    m_grid.appendImage(solid(Qt::red));
    const QRect picture = m_grid.thumbnailRect(0);
    // A 160 by 120 picture in a 100 by 100 cell is scaled by the smaller of 100 / 160 and 100 /
    // 120, which gives 100 by 75.
    EXPECT_EQ(picture.size(), QSize(100, 75)) << "the picture's own shape inside the cell";
    QImage screen = shown();
    EXPECT_EQ(QColor(screen.pixel(picture.center())), QColor(Qt::red));
    const QColor ground(screen.pixel(580, 380));
    EXPECT_GT(ground.lightness(), 230);
    const QColor shadow(screen.pixel(picture.right() + 3, picture.center().y()));
    EXPECT_LT(shadow.lightness(), ground.lightness()) << "a shadow beside the picture";
    EXPECT_GT(shadow.lightness(), 100) << "a soft one";

    m_grid.setThumbWidth(200);
    m_grid.setThumbHeight(60);
    const QRect bigger = m_grid.thumbnailRect(0);
    // Now the height is the limit: 60 / 120 halves the picture to 80 by 60 in a cell 200 wide.
    EXPECT_EQ(bigger.size(), QSize(80, 60));
    screen = shown();
    EXPECT_EQ(QColor(screen.pixel(bigger.center())), QColor(Qt::red));
    // A point near the corner shows that the picture fills its whole rectangle, not just the
    // middle.
    EXPECT_EQ(QColor(screen.pixel(bigger.left() + 2, bigger.top() + 2)), QColor(Qt::red));
}
}

TEST_F(ThumbnailGridTest, TheGroundFollowsTheLookAndTheMarkAndToolTipsBelongToTheirPicture)
{
    fill(3);
    m_grid.setToolTipText(1, QStringLiteral("0:00:04.07"));
    m_grid.setMarkedIndex(2);
    EXPECT_EQ(m_grid.toolTipText(1), "0:00:04.07");
    EXPECT_EQ(m_grid.toolTipText(0), QString());
    EXPECT_EQ(m_grid.markedIndex(), 2);
    m_grid.setMarkedIndex(7);
    EXPECT_EQ(m_grid.markedIndex(), 2) << "no mark on a picture that does not exist";

    // The star sits in the marked picture's top right corner, and only there.
    const QImage screen = shown();
    // The pictures have a single colour, so pixel (0, 0) stands for the whole picture and a
    // different colour in the corner means something was painted over it.
    const auto cornerDiffers = [&](int index) {
        const QRect picture = m_grid.thumbnailRect(index);
        const QPoint corner(picture.right() - 14, picture.top() + 15);
        return QColor(screen.pixel(corner)) != QColor(m_grid.image(index).pixel(0, 0));
    };
    EXPECT_TRUE(cornerDiffers(2));
    EXPECT_FALSE(cornerDiffers(1));

    QPalette dark = m_grid.palette();
    dark.setColor(QPalette::Base, QColor(0x2b, 0x30, 0x38));
    m_grid.setPalette(dark);
    // Three thumbnails leave the bottom right corner empty, so this pixel is ground.
    EXPECT_LT(QColor(shown().pixel(590, 390)).lightness(), 100) << "a dark look gives a dark ground";

    m_grid.clear();
    EXPECT_EQ(m_grid.markedIndex(), -1);
    // Index 1 had a text before the clear, so filling it again would reveal one that was kept.
    fill(2);
    EXPECT_EQ(m_grid.toolTipText(1), QString()) << "a new search starts without the old texts";
}
