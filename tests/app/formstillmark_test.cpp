/*
 * Exercises the main window with no disc open: its state at start, the link between zoom box, view
 * and window size, and the way settings, links and language pass through the settings store. The
 * fixture builds each test a new window over a temporary folder, so stored values end up in that
 * folder's user.conf. Tests call the window's handlers directly and read its public fields and
 * widgets back. Stored values that a test wants a window to start with must be written and synced
 * before that window is built.
 */
#include "formstillmark.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "imageview.h"
#include "savedialog.h"
#include "ui_formstillmark.h"

namespace
{
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<TForm_Stillmark>(store());
        // A new store yields FirstStart true, and showing such a window opens a modal dialog that
        // would hold up the test. Clearing the flag after construction is early enough, since the
        // dialog opens only once the window is shown.
        m_window->Settings.FirstStart = false;
    }

    SettingsStore store() const
    {
        return SettingsStore(m_dir.path() + "/user.conf", m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures");
    }

    Ui::TForm_Stillmark &ui() { return *m_window->ui(); }

    // Declared ahead of the window and so destroyed after it, which keeps the folder in place
    // while the window goes away.
    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Stillmark> m_window;
};

TEST_F(MainWindowTest, StartsWithTheVersionedTitleAndTheInitialState)
{
    const QString title = "Stillmark " + m_window->VersionText;
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(m_window->VersionText).hasMatch());
    EXPECT_EQ(m_window->windowTitle(), title);
    EXPECT_EQ(m_window->objectName(), "Form_Stillmark");
    EXPECT_EQ(m_window->TitleSeconds, 1);
    EXPECT_FALSE(m_window->PlaybackStarted);
    EXPECT_TRUE(m_window->DiscPath.isEmpty());
    EXPECT_FALSE(m_window->FramePicked);
    EXPECT_FALSE(m_window->Timer1()->isActive());
    EXPECT_EQ(m_window->Timer1()->interval(), 500);
    m_window->show();
    // Show and layout events have to run before the central widget has its final size.
    QApplication::processEvents();
    EXPECT_EQ(m_window->centralWidget()->size(), QSize(1182, 614));
    // The save dialog, the costliest part to build, waits for the first manual save.
    EXPECT_EQ(m_window->findChild<QFileDialog *>(), nullptr);
    QFileDialog *const made = m_window->SaveDialog1();
    // Being found among the window's children means the dialog belongs to the window and is
    // destroyed with it.
    EXPECT_EQ(m_window->findChild<QFileDialog *>(), made);
}

TEST_F(MainWindowTest, ToolbarControlsHaveTheirNamesCaptionsAndPlaces)
{
    struct Expected
    {
        const char *name;
        QRect geometry;
        const char *caption;
        const char *hint;
    };
    // Positions are relative to each button's own parent, not to the window, so entries with
    // different parents may seem to overlap.
    const Expected table[] = {
        { "ButtonDVD", { 4, 8, 80, 48 }, "Disc", "Select Disc" },
        { "JvSpeedButtonLeft", { 91, 8, 29, 48 }, "<<", "Find frame (left)" },
        { "ButtonPlayPause", { 120, 8, 90, 48 }, "Play", "Play" },
        { "JvSpeedButtonRight", { 210, 8, 29, 48 }, ">>", "Find frame (right)" },
        { "ButtonSnapshot", { 408, 11, 115, 48 }, "Snapshot", "SnapShot" },
        { "OptionsButton", { 529, 11, 92, 48 }, "Options", "" },
        { "ButtonFit", { 87, 20, 78, 22 }, "Fit", "Fit" },
    };
    for (const Expected &e : table) {
        auto *button = m_window->findChild<QToolButton *>(e.name);
        ASSERT_NE(button, nullptr) << e.name;
        EXPECT_EQ(button->geometry(), e.geometry) << e.name;
        EXPECT_EQ(button->text(), e.caption) << e.name;
        EXPECT_EQ(button->toolTip(), e.hint) << e.name;
    }
    EXPECT_TRUE(ui().ButtonSnapshot->font().bold());
    EXPECT_EQ(ui().SpeedEdit->value(), 100);
    EXPECT_EQ(ui().SpeedEdit->singleStep(), 10);
    EXPECT_EQ(ui().ComboBoxSpeed->count(), 8);
    EXPECT_EQ(ui().ComboBoxSpeed->itemText(7), "/ 10");
    EXPECT_EQ(ui().BoxMenu->itemText(5), "Chapter");
    EXPECT_EQ(ui().GroupBox1->title(), "Zoom, %");
    EXPECT_EQ(ui().PaintBox1->height(), 72);
    EXPECT_EQ(ui().StatusBar1->height(), 22);
}

TEST_F(MainWindowTest, MainMenuHasEveryItem)
{
    // Items get a two-space prefix that keeps them apart from top-level menus; Stop, for instance,
    // is looked up with two spaces before it.
    QStringList captions;
    for (QAction *menu : m_window->menuBar()->actions()) {
        captions << menu->text();
        for (QAction *item : menu->menu()->actions())
            captions << "  " + item->text();
    }
    const QStringList expected
        = { "Control", "  Play / Pause", "  Stop", "View", "  Fit", "Tools", "  Set Position ...",
              "  Open Output folder", "How to ...", "  Get snapshot from AVI, MPG, MPEG, VOB, WMV video files ...",
              "Help", "  How to use ...", "  Recommendations ...", "  About ...", "Language" };
    // Presence alone is checked, so a different order or extra entries do not fail the test.
    for (const QString &caption : expected)
        EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
}

TEST_F(MainWindowTest, ShowResetsThePlayButtonAndDisablesFrameSearch)
{
    // The left button and the caption are set to the opposite of what FormShow must leave, so
    // these checks cannot pass on the initial state.
    ui().JvSpeedButtonLeft->setEnabled(true);
    ui().ButtonPlayPause->setText("Pause");
    m_window->FormShow();
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_EQ(ui().ButtonPlayPause->property("Tag").toInt(), 0);
    EXPECT_FALSE(ui().JvSpeedButtonLeft->isEnabled());
    EXPECT_FALSE(ui().JvSpeedButtonRight->isEnabled());
}

TEST_F(MainWindowTest, ResizeReappliesTheZoomBoxOnlyAfterPlaybackStarted)
{
    m_window->show();
    ImageView *view = ui().ImageEnView1;
    view->setZoom(50);
    {
        // With its signals blocked the box says 200 while the view stays at 50. A resize that
        // reapplies the box therefore shows up as a zoom of 200.
        const QSignalBlocker block(ui().TrackBarZoom);
        ui().TrackBarZoom->setValue(200);
    }
    m_window->resize(1000, 700);
    EXPECT_DOUBLE_EQ(view->zoom(), 50.0);

    m_window->PlaybackStarted = true;
    {
        const QSignalBlocker block(ui().TrackBarZoom);
        ui().TrackBarZoom->setValue(200);
    }
    // The width has to differ from the earlier 1000, because resizing to the same size sends no
    // resize event.
    m_window->resize(1100, 700);
    EXPECT_DOUBLE_EQ(view->zoom(), 200.0);
}

TEST_F(MainWindowTest, FitEnlargesASmallPictureAndTheZoomBoxFollows)
{
    m_window->show();
    ImageView *view = ui().ImageEnView1;
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    view->setPicture(small);
    m_window->Fit1Click();
    const QSize area = view->viewport()->size();
    // The tighter direction decides. For this picture a view of 1000 by 400 would give min(1000,
    // 800), so 800 percent.
    const double expected = std::min(100.0 * area.width() / 100, 100.0 * area.height() / 50);
    // The box shows whole percents, rounded down, and applies them back.
    EXPECT_NEAR(view->zoom(), std::floor(expected), 0.01);
    EXPECT_GT(view->zoom(), 100.0);
    EXPECT_EQ(ui().TrackBarZoom->value(), static_cast<int>(std::floor(view->zoom())));
    EXPECT_LE(view->imageRect().width(), area.width() + 0.5);
    EXPECT_LE(view->imageRect().height(), area.height() + 0.5);
}

TEST_F(MainWindowTest, ZoomBoxDrivesTheViewAndIgnoresZeroOrLess)
{
    ui().TrackBarZoom->setValue(250);
    EXPECT_DOUBLE_EQ(ui().ImageEnView1->zoom(), 250.0);
    // The box itself accepts 0, but the view keeps 250 and the box is put back to it.
    ui().TrackBarZoom->setValue(0);
    EXPECT_DOUBLE_EQ(ui().ImageEnView1->zoom(), 250.0);
    EXPECT_EQ(ui().TrackBarZoom->value(), 250);
    ui().ImageEnView1->setZoom(75);
    EXPECT_EQ(ui().TrackBarZoom->value(), 75);
}

TEST_F(MainWindowTest, FirstStartOpensTheRecommendationsOnceAfterTheWindowIsShown)
{
    m_window.reset();
    auto window = std::make_unique<TForm_Stillmark>(store());
    ASSERT_TRUE(window->Settings.FirstStart);
    QString opened;
    QTimer closer;
    // A modal dialog keeps control in its own event loop, so it is closed from a timer that goes
    // on firing there. The timer stops itself once it has caught the dialog.
    QObject::connect(&closer, &QTimer::timeout, [&opened, &closer] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            opened = dialog->objectName();
            dialog->close();
            closer.stop();
        }
    });
    closer.start(10);
    window->show();
    QElapsedTimer clock;
    clock.start();
    // The five-second limit turns a dialog that never opens into a failed comparison below instead
    // of an endless loop.
    while (opened.isEmpty() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(opened, "FormRecom");
    EXPECT_FALSE(window->Settings.FirstStart);
    // Closing writes the settings, which is how the next window comes to read FirstStart as false.
    window->close();

    TForm_Stillmark again(store());
    EXPECT_FALSE(again.Settings.FirstStart);
}

TEST_F(MainWindowTest, LinksComeFromTheStoreOrTheirDefaults)
{
    EXPECT_EQ(m_window->Links.homePage, LinkSettings().homePage);
    QSettings user(m_dir.path() + "/user.conf", QSettings::IniFormat);
    user.setValue("Links/HomePage", "https://example.net/home/");
    user.sync();
    EXPECT_EQ(store().loadLinks().homePage, "https://example.net/home/");
    // Only HomePage was stored, so the mail link still has its default: the fallback works per
    // key, not for the whole set.
    EXPECT_EQ(store().loadLinks().supportMail, LinkSettings().supportMail);
}

TEST_F(MainWindowTest, TheLanguageMenuListsTheFilesAndSwitchesTheWindow)
{
    QSettings user(m_dir.path() + "/user.conf", QSettings::IniFormat);
    user.setValue("Options/Language", "German");
    user.sync();
    // The language is read at construction, so the fixture's window makes way for one built after
    // the value was stored.
    m_window.reset();
    m_window = std::make_unique<TForm_Stillmark>(store());
    m_window->Settings.FirstStart = false;
    m_window->show();

    QStringList items;
    QAction *english = nullptr;
    for (QAction *item : ui().Language1->actions()) {
        items << item->text();
        // The status tip holds the bare language name, whereas the text gains a leading plus sign
        // for the current language and would not always match.
        if (item->statusTip() == "English")
            english = item;
    }
    EXPECT_TRUE(items.contains("+ German")) << items.join('|').toStdString();
    EXPECT_TRUE(items.contains("English"));
    EXPECT_TRUE(items.contains("Arabic"));
    EXPECT_EQ(ui().ButtonPlayPause->text(), m_window->LangChanger1.TranslateMessage("Play"));
    // Without this, a translation that returned its input unchanged would satisfy the line above.
    EXPECT_NE(ui().ButtonPlayPause->text(), "Play");
    EXPECT_NE(ui().Stop1->text(), "Stop");
    ASSERT_NE(english, nullptr);
    EXPECT_FALSE(english->icon().isNull());

    m_window->LanguageClick(english);
    EXPECT_EQ(m_window->Settings.Language, "English");
    EXPECT_EQ(english->text(), "+ English");
    EXPECT_EQ(ui().ButtonPlayPause->text(), "Play");
    EXPECT_EQ(m_window->layoutDirection(), Qt::LeftToRight);

    for (QAction *item : ui().Language1->actions())
        if (item->statusTip() == "Arabic")
            m_window->LanguageClick(item);
    EXPECT_EQ(m_window->layoutDirection(), Qt::RightToLeft);
}

TEST_F(MainWindowTest, CloseWritesTheSettings)
{
    m_window->show();
    m_window->Settings.SaveName = "frame";
    m_window->Settings.FirstStart = false;
    m_window->close();
    EXPECT_FALSE(m_window->PlaybackStarted);
    QSettings stored(m_dir.path() + "/user.conf", QSettings::IniFormat);
    EXPECT_EQ(stored.value("Options/SaveName").toString(), "frame");
    // The flag is stored as the text 0, not as false; the language fixture writes the key in the
    // same form.
    EXPECT_EQ(stored.value("Options/FirstStart").toString(), "0");
}
}
