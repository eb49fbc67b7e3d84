// The Editing dialog driven as a user drives it: menu commands in sequence, the preview
// window answered by a timer, undo, and the ways out.
#include "formedit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>

#include "editingtesting.h"
#include "formpreviews.h"
#include "imageview.h"
#include "pagecontrols.h"
#include "previewpage.h"
#include "windowtesting.h"

namespace
{

// Gives each test its own visible dialog holding the test picture, with no translation or
// preparation callback, so captions can be compared in English. Commands run through the menu
// actions, found by object name, and m_original stays untouched as the picture to compare with.
class EditDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_original = stillmark::test::editingPicture();
        m_dialog = std::make_unique<TFormEdit>(nullptr, nullptr);
        m_dialog->assign(m_original, Qt::darkGray);
        m_dialog->show();
    }
    QImage picture() const { return m_dialog->picture(); }
    QAction *action(const char *name) { return m_dialog->findChild<QAction *>(name); }

    /// Runs a preview command; `answer` works the preview window, then OK or Cancel is clicked.
    void preview(const char *command, const std::function<void(TFormPreviews &)> &answer, bool ok)
    {
        // Must exist before the command is triggered: the preview window is modal, so trigger()
        // returns after that window has closed, and the answer has to come from inside its event
        // loop.
        ModalAnswerer answerer([&](QWidget *window) {
            auto *previews = qobject_cast<TFormPreviews *>(window);
            if (!previews) {
                ADD_FAILURE() << "not the preview window";
                // An unexpected window is closed as well as reported, because the command would
                // otherwise go on waiting for it.
                window->close();
                return;
            }
            answer(*previews);
            // Waits after the answer has run, so changes made there are computed before the button
            // is clicked.
            ASSERT_TRUE(stillmark::test::waitForResult(*previews));
            previews->findChild<QPushButton *>(ok ? "ButtonOK" : "ButtonCancel")->click();
        });
        action(command)->trigger();
        // Catches a command that opened no window, in which case the answer and its checks never
        // ran, as well as one that opened several.
        EXPECT_EQ(answerer.count(), 1);
    }
    /// A preview command that applies one page with its setting changed.
    void applyPage(const char *command, const char *page)
    {
        preview(
            command,
            [page](TFormPreviews &previews) {
                // The name must belong to the command's own set. Without a match the page selected
                // at the start stays current, and the change goes to that one.
                for (int i = 0; i < previews.pageCount(); ++i) {
                    if (previews.page(i)->objectName() == QLatin1String(page))
                        previews.selectPage(i);
                }
                stillmark::test::changeSetting(previews.currentPage());
            },
            true);
    }

    QImage m_original;
    std::unique_ptr<TFormEdit> m_dialog;
};

TEST_F(EditDialogTest, HasItsCaptionMenuBarViewAndSaveButton)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Editing");
    EXPECT_EQ(m_dialog->objectName(), "FormEdit");
    auto *menu = m_dialog->findChild<QMenuBar *>("MainMenu1");
    QStringList captions;
    QStringList names;
    for (QAction *item : menu->actions()) {
        captions << item->text();
        // An entry with a submenu is listed by the name of its menu, not of its action; this is
        // how "Flip" comes out as FlipRotate1. The "|" entries are ordinary items with names of
        // their own.
        names << (item->menu() ? item->menu()->objectName() : item->objectName());
    }
    EXPECT_EQ(captions,
        (QStringList { "Flip", "|", "Color Adjust ...", "|", "Effects ...", "|", "Auto Equalize", "|", "Undo" }));
    EXPECT_EQ(names,
        (QStringList { "FlipRotate1", "N1", "ColorAdjust1", "N2", "Effects1", "N3", "AutoEqualize1", "N4", "Undo1" }));
    const QList<QAction *> flips = menu->actions().first()->menu()->actions();
    ASSERT_EQ(flips.size(), 2);
    EXPECT_EQ(flips[0]->objectName(), "Vertical1");
    EXPECT_EQ(flips[0]->text(), "Vertical");
    EXPECT_EQ(flips[1]->text(), "Horizontal");

    // The menu bar's height depends on style and font, so it is taken off before comparing.
    EXPECT_EQ(m_dialog->height() - menu->height(), 508);
    EXPECT_EQ(m_dialog->width(), 832);
    auto *save = m_dialog->findChild<QPushButton *>("ButtonSave");
    EXPECT_EQ(save->text(), "Save");
    EXPECT_TRUE(save->isDefault());
    // Centred in a panel 832 wide and 51 high: (832 - 93) / 2 gives 369 in whole pixels, and (51 -
    // 31) / 2 gives 10.
    EXPECT_EQ(save->geometry(), QRect(369, 10, 93, 31));
    EXPECT_EQ(save->parentWidget()->objectName(), "Panel1");
    EXPECT_EQ(save->parentWidget()->height(), 51);
    EXPECT_EQ(m_dialog->view()->objectName(), "ImageEnView1");
    EXPECT_EQ(m_dialog->view()->backgroundColor(), QColor(Qt::darkGray));
}

TEST_F(EditDialogTest, FlipThenTwoUndosGivesThePictureBackOnce)
{
    action("Vertical1")->trigger();
    // The arguments of mirrored() are horizontal, then vertical, so this expects top and bottom
    // swapped.
    EXPECT_EQ(picture(), m_original.mirrored(false, true));
    action("Undo1")->trigger();
    EXPECT_EQ(picture(), m_original);
    // Nothing is left to undo here, so the picture must stay as it is, and the flip that follows
    // must still work.
    action("Undo1")->trigger();
    EXPECT_EQ(picture(), m_original);
    action("Horizontal1")->trigger();
    EXPECT_EQ(picture(), m_original.mirrored(true, false));
}

// Checks the depth of undo. states[0] is the picture at the start and states[n] the one after
// command n, which lets each undo be compared with an exact earlier picture.
TEST_F(EditDialogTest, SevenCommandsThenSevenUndosStopAfterTheFirstCommand)
{
    // Each command leaves a picture different from all before it.
    std::vector<QImage> states { picture() };
    const char *commands[] = { "Vertical1", "Horizontal1", "AutoEqualize1", "Vertical1" };
    for (const char *command : commands) {
        action(command)->trigger();
        states.push_back(picture());
    }
    applyPage("ColorAdjust1", "peRGB");
    states.push_back(picture());
    applyPage("Effects1", "peMorph");
    states.push_back(picture());
    applyPage("ColorAdjust1", "peOtherColor");
    states.push_back(picture());
    // Stops the test here if a state is missing, since the indexes below reach up to 7.
    ASSERT_EQ(states.size(), 8u);
    EXPECT_NE(states[7], states[6]);
    // Seven commands ran but six copies remain: the oldest, states[0], has been dropped to make
    // room.
    EXPECT_EQ(m_dialog->undoCount(), 6);

    // The first undo takes back command 7 and must show states[6]; the sixth must show states[1].
    // The start picture can no longer be reached.
    for (int step = 6; step >= 1; --step) {
        action("Undo1")->trigger();
        EXPECT_EQ(picture(), states[step]) << "undo back to the state after command " << step;
    }
    action("Undo1")->trigger();
    EXPECT_EQ(picture(), states[1]) << "the seventh undo does nothing";
}

TEST_F(EditDialogTest, ACancelledPreviewLeavesTheCopyThatUndoThenDrops)
{
    action("Horizontal1")->trigger();
    const QImage flipped = picture();
    preview(
        "ColorAdjust1", [](TFormPreviews &previews) { stillmark::test::changeSetting(previews.currentPage()); }, false);
    EXPECT_EQ(picture(), flipped);
    // One copy is the original, pushed by the flip, and the other is the flipped picture, pushed
    // before the preview opened. Cancel does not take the second one back.
    EXPECT_EQ(m_dialog->undoCount(), 2);
    action("Undo1")->trigger();
    EXPECT_EQ(picture(), flipped) << "the copy pushed before the preview equals the picture";
    action("Undo1")->trigger();
    EXPECT_EQ(picture(), m_original);
}

TEST_F(EditDialogTest, EscapeKeepsItOpenTheCloseBoxRejectsAndSaveAccepts)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the outcome does not depend on which window has the focus. A
    // plain QDialog would reject on Escape.
    QApplication::sendEvent(m_dialog.get(), &escape);
    EXPECT_TRUE(m_dialog->isVisible());
    m_dialog->close();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);

    m_dialog->show();
    m_dialog->findChild<QPushButton *>("ButtonSave")->click();
    // The earlier close left Rejected, which is 0, so the 1 (QDialog::Accepted) must come from
    // Save.
    EXPECT_EQ(m_dialog->result(), 1);
}

// The place is shared by both preview commands and kept even after Cancel: it is set under
// Effects, cancelled, and expected again under Color Adjust.
TEST_F(EditDialogTest, ThePreviewWindowRemembersItsSizeAndPlaceWhileTheDialogLives)
{
    QRect chosen;
    preview(
        "Effects1",
        [&](TFormPreviews &previews) {
            // Inside the offscreen screen (800 x 600), which pushes windows that stick out.
            previews.setGeometry(QRect(10, 20, 760, 560));
            pumpFor(50);
            // Read back after the events have run, because the platform may adjust the geometry
            // that was asked for.
            chosen = previews.geometry();
        },
        false);
    QRect offered;
    preview(
        "ColorAdjust1", [&](TFormPreviews &previews) { offered = previews.geometry(); }, false);
    EXPECT_EQ(offered, chosen);

    TFormEdit another(nullptr, nullptr);
    // The parent is a different dialog, so a size remembered globally instead of per dialog would
    // show up here.
    TFormPreviews fresh(m_original, stillmark::editing::PreviewSet::Effects, nullptr, &another);
    EXPECT_NE(fresh.geometry().size(), chosen.size()) << "a new dialog starts from the default size";
}

TEST(EditDialogWithoutPicture, CommandsChangeNothingAndThrowNothing)
{
    TFormEdit dialog(nullptr, nullptr);
    dialog.assign(QImage(), Qt::gray);
    // The handlers are called directly, so they run whatever state the menu actions are in.
    dialog.Vertical1Click();
    dialog.Horizontal1Click();
    dialog.AutoEqualize1Click();
    dialog.Undo1Click();
    EXPECT_TRUE(dialog.picture().isNull());
    // If each of the three commands had pushed a copy, the single undo would have left two.
    EXPECT_EQ(dialog.undoCount(), 0);
}

} // namespace
