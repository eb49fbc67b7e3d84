// The preview window on its own: which pages each set offers, and that every page's result
// follows its controls and is what OK applies.
#include "formpreviews.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include "editingtesting.h"
#include "matbridge.h"
#include "picturepane.h"
#include "previewpage.h"
#include "toneviews.h"
#include "windowtesting.h"

using stillmark::editing::PreviewSet;

namespace
{

/// Mouse events sent straight to the widget, in order: QTest's go through the offscreen
/// platform's queue and its routing by screen position.
void mouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &position)
{
    // Qt reports the buttons held after the event: none once the button is released, but still the
    // pressed one during a move. That is how a widget tells a drag from mere hovering.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move is not caused by a button, so its own button is NoButton, while the held buttons
    // still name the one that is down.
    QMouseEvent event(
        type, position, widget->mapToGlobal(position), type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
    // sendEvent() returns after the widget has handled the event, so callers can check the outcome
    // at once.
    QApplication::sendEvent(widget, &event);
}

// A single move jumps straight to the end point, so the widget must work from positions and not
// count on steps in between.
void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, from);
    mouse(widget, QEvent::MouseMove, Qt::LeftButton, to);
    mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, to);
}

// Collects the page captions and checks on the way that row i of the list stands for page i.
QStringList captions(PreviewSet set)
{
    TFormPreviews previews(stillmark::test::editingPicture(), set, nullptr);
    QStringList out;
    for (int i = 0; i < previews.pageCount(); ++i)
        out << previews.page(i)->caption();
    auto *list = previews.findChild<QListWidget *>("ListPages");
    EXPECT_EQ(list->count(), previews.pageCount());
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->text(), out[i]);
    return out;
}

// The order matters beyond its looks: other tests here select pages by number, such as 7 for
// Cropping and 9 for Color Curve, and need changing along with these lists.
TEST(PreviewWindow, EachSetOffersItsOwnPagesInOrder)
{
    EXPECT_EQ(captions(PreviewSet::ColorAdjust),
        (QStringList { "Contrast", "HSV", "HSL", "RGB", "Equalization", "FFT", "Gamma Correction", "Sharpen",
            "Auto-Enhance", "Color Curve", "Levels", "Other Color" }));
    EXPECT_EQ(captions(PreviewSet::Effects),
        (QStringList { "User filter", "Bump map", "Lens", "Morph filters", "Rotate", "Resize", "Soft Shadow",
            "Cropping", "Other Effects" }));
}

TEST(PreviewWindow, ListItemsAndChoicesGoThroughTheTranslation)
{
    // Texts other than these two come back unchanged. The window is never shown and no page is
    // selected, so both translations must be in place when the constructor returns.
    TFormPreviews previews(stillmark::test::editingPicture(), PreviewSet::Effects, [](const QString &text) {
        return text == "Rotate" ? QString("Drehen") : text == "Erode" ? "Erodieren" : text;
    });
    EXPECT_EQ(previews.findChild<QListWidget *>("ListPages")->item(4)->text(), "Drehen");
    EXPECT_EQ(previews.findChild<QComboBox *>("ComboOperation")->itemText(0), "Erodieren");
}

// For every page: the result pane follows a changed control without OK, and OK hands back
// exactly what the pane shows; Cancel hands back nothing.
TEST(PreviewWindow, EveryPagesResultFollowsItsControlsAndIsWhatOkApplies)
{
    const QImage source = stillmark::test::editingPicture();
    for (PreviewSet set : { PreviewSet::ColorAdjust, PreviewSet::Effects }) {
        // This temporary window serves just to count the pages.
        const int count = TFormPreviews(source, set, nullptr).pageCount();
        for (int i = 0; i < count; ++i) {
            // A new window for each page keeps the settings of one page from reaching the next.
            TFormPreviews previews(source, set, nullptr);
            previews.show();
            previews.selectPage(i);
            PreviewPage *page = previews.currentPage();
            // The first result must be ready before it is stored, or the comparison below could be
            // made with an unfinished state.
            ASSERT_TRUE(stillmark::test::waitForResult(previews)) << page->objectName().toStdString();
            const QImage before = previews.resultShown();
            stillmark::test::changeSetting(page);
            ASSERT_TRUE(stillmark::test::waitForResult(previews)) << page->objectName().toStdString();
            const QImage after = previews.resultShown();
            EXPECT_NE(after, before) << page->objectName().toStdString();
            // Differing from the first result is not enough: a page whose defaults already alter
            // the picture could pass that check by falling back to the source.
            EXPECT_NE(after, source) << page->objectName().toStdString();
            previews.findChild<QPushButton *>("ButtonOK")->click();
            EXPECT_EQ(previews.result(), after) << page->objectName().toStdString();
            // Runs the page's operation again on the whole source, outside the window. This shows
            // that the applied picture has full size and matches the controls, where the check
            // above just shows that it matches the pane.
            EXPECT_EQ(
                previews.result(), stillmark::editing::toImage(page->operation()(stillmark::editing::toMat(source))))
                << page->objectName().toStdString();
        }
    }
    TFormPreviews cancelled(source, PreviewSet::ColorAdjust, nullptr);
    cancelled.show();
    stillmark::test::changeSetting(cancelled.currentPage());
    cancelled.findChild<QPushButton *>("ButtonCancel")->click();
    // A null image is how a caller recognises that nothing is to be applied.
    EXPECT_TRUE(cancelled.result().isNull());
}

TEST(PreviewWindow, OkRightAfterAChangeAppliesTheChangeNotAnOlderResult)
{
    const QImage source = stillmark::test::editingPicture();
    TFormPreviews previews(source, PreviewSet::ColorAdjust, nullptr);
    previews.show();
    // Makes sure that an older result exists, which OK could wrongly hand back.
    ASSERT_TRUE(stillmark::test::waitForResult(previews));
    stillmark::test::changeSetting(previews.currentPage());
    // Deliberately clicked without waiting after the change, so OK itself has to bring the result
    // up to date.
    previews.findChild<QPushButton *>("ButtonOK")->click();
    EXPECT_EQ(previews.result(),
        stillmark::editing::toImage(previews.currentPage()->operation()(stillmark::editing::toMat(source))));
    EXPECT_NE(previews.result(), source);
}

TEST(PreviewWindow, ARectangleDraggedOnTheSourceIsWhatCroppingCuts)
{
    const QImage source = stillmark::test::editingPicture();
    TFormPreviews previews(source, PreviewSet::Effects, nullptr);
    previews.show();
    previews.selectPage(7);
    // Lets the layout settle, because the picture's place in the pane is read next and the drag
    // depends on it.
    pumpFor(50);
    ASSERT_EQ(previews.currentPage()->objectName(), "peCrop");
    auto *pane = previews.findChild<PicturePane *>("ImageSource");
    const QRectF area = pane->pictureRect();
    // Screen pixels per picture pixel. With an area 360 wide the scale is 360 / 720 = 0.5, and
    // picture point (100, 80) lies 50 right of and 40 below the area's corner. One scale serves
    // both directions, so the proportions must be kept.
    const double scale = area.width() / source.width();
    const QPoint from = (area.topLeft() + QPointF(100, 80) * scale).toPoint();
    const QPoint to = (area.topLeft() + QPointF(500, 380) * scale).toPoint();
    drag(pane, from, to);
    ASSERT_TRUE(stillmark::test::waitForResult(previews));
    const QImage cut = previews.resultShown();
    // One screen pixel covers about two picture pixels here.
    EXPECT_NEAR(cut.width(), 400, 4);
    EXPECT_NEAR(cut.height(), 300, 4);
    // Rounding to whole screen pixels can shift the corner away from (100, 80), so the exact
    // comparison uses the picture point that the pane itself gives for the press.
    const QPoint origin = pane->toPicture(from);
    EXPECT_EQ(cut.pixel(0, 0), source.pixel(origin));
}

TEST(PreviewWindow, ACurvePointDraggedUpBrightensAndARightClickTakesItAway)
{
    const QImage source = stillmark::test::editingPicture();
    TFormPreviews previews(source, PreviewSet::ColorAdjust, nullptr);
    previews.resize(1000, 900);
    previews.show();
    previews.selectPage(9);
    // The page's layout settles once the loop runs.
    pumpFor(50);
    auto *editor = previews.findChild<CurveEditor *>("CurveEditor1");
    ASSERT_NE(editor, nullptr);
    const QPoint middle = editor->rect().center();
    // A quarter of the shorter side, less 12 pixels, should stand for a quarter of the tone range.
    // For a side of 268 that is 256 / 4 = 64 pixels, matching the rise of about 64 expected below.
    const int quarter = (std::min(editor->width(), editor->height()) - 12) / 4;
    drag(editor, middle, middle - QPoint(0, quarter));

    // The press in the middle adds a point between the two ends. The test stops if it is missing,
    // since points()[1] is read next.
    ASSERT_EQ(editor->points().size(), 3u);
    // The drag starts on the diagonal, where y equals x, so the difference is the rise alone,
    // wherever exactly the point was set.
    EXPECT_NEAR(editor->points()[1].y - editor->points()[1].x, 64, 3);
    ASSERT_TRUE(stillmark::test::waitForResult(previews));
    const auto mean = [](const QImage &image) {
        // Smooth scaling to a single pixel blends the whole picture, and the grey value of that
        // pixel serves as its mean brightness.
        return qGray(image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    };
    EXPECT_GT(mean(previews.resultShown()), mean(source) + 20);

    // Pressed where the drag ended, as the point now lies there and no longer in the middle.
    mouse(editor, QEvent::MouseButtonPress, Qt::RightButton, middle - QPoint(0, quarter));
    EXPECT_EQ(editor->points().size(), 2u);
    ASSERT_TRUE(stillmark::test::waitForResult(previews));
    // With just the two ends left the curve is a straight diagonal, which must give back the
    // source exactly, without rounding differences.
    EXPECT_EQ(previews.resultShown(), source);
}

} // namespace
