// The preview window on its own: which pages each set offers, and that every page's result
// follows its controls and is what OK applies.
#include "formpreviews.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "editingtesting.h"
#include "matbridge.h"
#include "previewpage.h"
#include "windowtesting.h"

using stillmark::editing::PreviewSet;

namespace
{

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
        const int count = TFormPreviews(source, set, nullptr).pageCount();
        for (int i = 0; i < count; ++i) {
            TFormPreviews previews(source, set, nullptr);
            previews.show();
            previews.selectPage(i);
            PreviewPage *page = previews.currentPage();
            ASSERT_TRUE(stillmark::test::waitForResult(previews)) << page->objectName().toStdString();
            const QImage before = previews.resultShown();
            stillmark::test::changeSetting(page);
            ASSERT_TRUE(stillmark::test::waitForResult(previews)) << page->objectName().toStdString();
            const QImage after = previews.resultShown();
            EXPECT_NE(after, before) << page->objectName().toStdString();
            EXPECT_NE(after, source) << page->objectName().toStdString();
            previews.findChild<QPushButton *>("ButtonOK")->click();
            EXPECT_EQ(previews.result(), after) << page->objectName().toStdString();
            EXPECT_EQ(
                previews.result(), stillmark::editing::toImage(page->operation()(stillmark::editing::toMat(source))))
                << page->objectName().toStdString();
        }
    }
    TFormPreviews cancelled(source, PreviewSet::ColorAdjust, nullptr);
    cancelled.show();
    stillmark::test::changeSetting(cancelled.currentPage());
    cancelled.findChild<QPushButton *>("ButtonCancel")->click();
    EXPECT_TRUE(cancelled.result().isNull());
}

TEST(PreviewWindow, OkRightAfterAChangeAppliesTheChangeNotAnOlderResult)
{
    const QImage source = stillmark::test::editingPicture();
    TFormPreviews previews(source, PreviewSet::ColorAdjust, nullptr);
    previews.show();
    ASSERT_TRUE(stillmark::test::waitForResult(previews));
    stillmark::test::changeSetting(previews.currentPage());
    previews.findChild<QPushButton *>("ButtonOK")->click();
    EXPECT_EQ(previews.result(),
        stillmark::editing::toImage(previews.currentPage()->operation()(stillmark::editing::toMat(source))));
    EXPECT_NE(previews.result(), source);
}

} // namespace
