// Full screen by every route with every key still working, the menus showing their keys, the
// list of shortcuts, and the position field against the frame on screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include "mediaengine.h"
#include "playertesting.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

namespace
{
// The tests share a few helpers around the real window: press sends a key to the video view,
// chromeHidden and chromeShown read the widgets around the view, and onScreen decodes the frame
// number burnt into the picture. A test acts through a key, a mouse click or a menu action, then
// waits until the window or the decoded frame number has caught up.
class ScreenKeysTest : public WindowTest
{
protected:
    stillmark::media::MediaEngine &engine() { return engineOf(m_window->Player()); }
    // Focus arrives through the event loop, so the key goes out after the view really has it. A
    // failed wait returns from this helper alone: the test carries on without the key having been
    // sent.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_window->activateWindow();
        QWidget *focus = ui().ImageEnView1;
        focus->setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == focus; }, 2000));
        QTest::keyClick(focus, key, modifiers);
    }
    // Not the opposite of chromeShown: with some of the five widgets visible and some hidden, both
    // return false, so a half-finished switch fails either check.
    bool chromeHidden()
    {
        return !ui().MainMenu1->isVisible() && !ui().v->isVisible() && !ui().PaintBox1->isVisible()
            && !ui().StatusBar1->isVisible() && !m_window->PositionField()->isVisible();
    }
    bool chromeShown()
    {
        return ui().MainMenu1->isVisible() && ui().v->isVisible() && ui().PaintBox1->isVisible()
            && ui().StatusBar1->isVisible() && m_window->PositionField()->isVisible();
    }
    // Gives -1 when the view has no frame or its code can't be read, a value no real frame number
    // equals.
    int onScreen() { return codeOf(ui().ImageEnView1->videoFrame()).value_or(FrameCode { -1, -1 }).frame; }
};

TEST_F(ScreenKeysTest, FullScreenComesAndGoesByEveryRouteAndEveryKeyWorksInIt)
{
    const auto paused = pausedOnAFrame();
    ASSERT_TRUE(paused);
    m_window->Settings.SaveMode = false;
    m_window->Settings.Extension = QStringLiteral("png");
    // Entry and exit routes are paired by index: F11 then Escape, double click then F11, menu
    // action both ways. The loop counts by this array, so the other one must be at least as long.
    const std::function<void()> into[] = {
        [&] { press(Qt::Key_F11); },
        [&] { QTest::mouseDClick(ui().ImageEnView1->viewport(), Qt::LeftButton); },
        [&] { ui().FullScreen1->trigger(); },
    };
    const std::function<void()> outOf[] = {
        [&] { press(Qt::Key_Escape); },
        [&] { press(Qt::Key_F11); },
        [&] { ui().FullScreen1->trigger(); },
    };
    for (size_t route = 0; route < std::size(into); ++route) {
        SCOPED_TRACE(route);
        into[route]();
        // The window system may confirm the change after the call has returned, hence the wait
        // before the other checks.
        EXPECT_TRUE(waitUntil([&] { return m_window->isFullScreen(); }, 2000));
        EXPECT_TRUE(m_window->isFullScreenShown());
        EXPECT_TRUE(ui().FullScreen1->isChecked());
        EXPECT_TRUE(chromeHidden());
        EXPECT_TRUE(ui().ImageEnView1->isVisible());
        outOf[route]();
        EXPECT_TRUE(waitUntil([&] { return !m_window->isFullScreen(); }, 2000));
        EXPECT_FALSE(ui().FullScreen1->isChecked());
        EXPECT_TRUE(chromeShown());
    }

    // The keys, in full screen.
    ui().FullScreen1->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_window->isFullScreen(); }, 2000));
    const int from = onScreen();
    // Without this guard an unreadable picture would give -1, and the steps below would be
    // compared with frames 0 and -1.
    ASSERT_GE(from, 0);
    press(Qt::Key_Period);
    EXPECT_TRUE(waitUntil([&] { return onScreen() == from + 1; })) << "'.' steps";
    press(Qt::Key_Comma);
    EXPECT_TRUE(waitUntil([&] { return onScreen() == from; })) << "',' steps back";
    const QStringList before = shots();
    press(Qt::Key_Return);
    ASSERT_EQ(shots().size(), before.size() + 1) << "Enter takes a snapshot";
    EXPECT_EQ(codeOf(QImage(m_dir.path() + "/shots/" + shots().last()))->frame, from) << "of the frame on screen";
    // Emptied first, so a picture left from earlier can't pass for the one Ctrl+C puts there.
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(codeOf(QApplication::clipboard()->image())->frame, from) << "Ctrl+C copies it";
    press(Qt::Key_Space);
    // Read with no wait: the state has to change while the key press is being handled.
    EXPECT_EQ(engine().State(), GraphState::Running) << "Space plays";
    press(Qt::Key_Space);
    EXPECT_EQ(engine().State(), GraphState::Paused);
    EXPECT_TRUE(m_window->isFullScreen()) << "no key but Escape and F11 leaves";
    ui().FullScreen1->trigger();
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(ScreenKeysTest, MenusShowTheirKeysAndTheListOfShortcutsHoldsThemAll)
{
    // One table serves two checks: the shortcut on the menu action, and further down the row in
    // the shortcuts dialog.
    const struct
    {
        QAction *action;
        const char *key;
    } keys[] = {
        { ui().OpenDisc1, "Ctrl+O" },
        { ui().Snapshot1, "Return" },
        { ui().Quit1, "Ctrl+Q" },
        { ui().PlayPause1, "Space" },
        { ui().SeekBack1, "Left" },
        { ui().SeekForward1, "Right" },
        { ui().NextFrame1, "." },
        { ui().PreviousFrame1, "," },
        { ui().CopySnapshot1, "Ctrl+C" },
        { ui().FullScreen1, "F11" },
    };
    for (const auto &k : keys)
        EXPECT_EQ(k.action->shortcut().toString(), k.key) << k.action->objectName().toStdString();
    // value(0) yields null for an empty menu, so the comparison fails instead of reading past the
    // end.
    EXPECT_EQ(ui().File1->actions().value(0), ui().OpenDisc1);
    EXPECT_TRUE(ui().File1->actions().contains(ui().OpenOutputfolder1));
    EXPECT_EQ(ui().File1->actions().last(), ui().Quit1);
    EXPECT_TRUE(ui().Help1->actions().contains(ui().KeyboardShortcuts1));

    QStringList listed;
    // The trigger below opens a modal dialog, so the answerer must exist beforehand; it copies the
    // rows and closes the dialog.
    ModalAnswerer answer([&](QWidget *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("TableShortcuts"));
        ASSERT_TRUE(table);
        for (int row = 0; row < table->rowCount(); ++row)
            listed << table->item(row, 0)->text() + " = " + table->item(row, 1)->text();
        dialog->close();
    });
    ui().KeyboardShortcuts1->trigger();
    for (const auto &k : keys) {
        // The dialog is compared in the platform's own key spelling, whereas the literals above
        // use Qt's portable one.
        const QString line = k.action->text() + " = " + k.action->shortcut().toString(QKeySequence::NativeText);
        EXPECT_TRUE(listed.contains(line)) << line.toStdString();
    }
}

TEST_F(ScreenKeysTest, ThePositionFieldTellsTheFrameOnScreen)
{
    ASSERT_TRUE(pausedOnAFrame());
    // At 25 frames a second, 5 seconds and 7 frames is 5 * 25 + 7 = 132, the number awaited on
    // screen.
    engine().DVDPlayAt(1, 0, 0, 5, 7);
    ASSERT_TRUE(waitUntil([&] { return onScreen() == 132; }));
    pumpFor(50);
    EXPECT_EQ(m_window->PositionField()->text(),
        QStringLiteral("Title 1 \u00b7 Chapter 2 \u00b7 0:00:05.07 / 0:00:10 \u00b7 frame 132"));
    // Stepping updates it with every picture.
    m_window->NextFrame1Click();
    ASSERT_TRUE(waitUntil([&] { return onScreen() == 133; }));
    pumpFor(20);
    EXPECT_TRUE(m_window->PositionField()->text().endsWith(QStringLiteral("frame 133")));
    EXPECT_TRUE(m_window->PositionField()->text().contains(QStringLiteral("0:00:05.08")));

    // Each position holds title, chapter, frame, frames per second and length in frames. 2087 at
    // 25 is 83 seconds and 12 frames, shown as 0:01:23.12; 108000 at 30 is 3600 seconds, shown as
    // 1:00:00. Title 0 reads as the menu, with no time.
    const struct
    {
        FramePosition position;
        const char *text;
    } texts[] = {
        { { 2, 3, 2087, 25, 15000 }, "Title 2 \u00b7 Chapter 3 \u00b7 0:01:23.12 / 0:10:00 \u00b7 frame 2087" },
        { { 1, 1, 181, 30, 108000 }, "Title 1 \u00b7 Chapter 1 \u00b7 0:00:06.01 / 1:00:00 \u00b7 frame 181" },
        { { 0, 0, 0, 25, 0 }, "Menu" },
    };
    // The translator passed in returns its text unchanged, so the result is compared in English.
    for (const auto &t : texts)
        EXPECT_EQ(positionFieldText(t.position, [](const QString &s) { return s; }), QString::fromUtf8(t.text));
}
}
