// The disc menu's discs played last, and the name a first manual save proposes: driven through
// the real window and its settings files, the menu read as it opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "formfindframe.h"
#include "mediaengine.h"
#include "playback/discopendialog.h"
#include "playertesting.h"
#include "savedialog.h"
#include "thumbnailgrid.h"
#include "ui_formfindframe.h"
#include "windowfixture.h"

using stillmark::media::GraphState;

// Paths in failures as text; found by argument lookup, so beside QString, and local to this file.
[[maybe_unused]] static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{
class RecentDiscsTest : public WindowTest
{
protected:
    struct Entry
    {
        QString path;
        bool enabled = false;
        bool operator==(const Entry &) const = default;
        friend void PrintTo(const Entry &entry, std::ostream *out)
        {
            *out << entry.path.toStdString() << (entry.enabled ? "" : " (greyed)");
        }
    };

    /// How the disc folder or image `name` of the test discs is remembered.
    static QString key(const char *name)
    {
        const QString path = QDir::cleanPath(disc(name));
        return QFileInfo(path).isDir() ? path + "/VIDEO_TS" : path;
    }

    /// Opens the disc menu as the Disc button does and runs `look` on it while it shows.
    void withMenuOpen(const std::function<void(QMenu *)> &look)
    {
        QMenu *menu = m_window->PopupMenuDisc();
        m_window->ButtonDVDClick();
        ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
        look(menu);
        menu->hide();
    }
    static QAction *item(QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }
    /// The recent discs the menu shows, top to bottom.
    std::vector<Entry> shownEntries()
    {
        std::vector<Entry> entries;
        withMenuOpen([&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->objectName().startsWith("RecentDisc"))
                    entries.push_back({ action->data().toString(), action->isEnabled() });
            }
        });
        return entries;
    }
    QStringList shownPaths()
    {
        QStringList paths;
        for (const Entry &entry : shownEntries())
            paths << entry.path;
        return paths;
    }
    /// Runs the menu item `name` as a click on it does.
    void choose(const QString &name)
    {
        QAction *chosen = nullptr;
        withMenuOpen([&](QMenu *menu) { chosen = item(menu, name); });
        ASSERT_TRUE(chosen) << name.toStdString();
        chosen->trigger();
    }

    QString userFile() const { return m_dir.path() + "/user.conf"; }
    void storeList(const QStringList &paths)
    {
        QSettings store(userFile(), QSettings::IniFormat);
        store.setValue("Options/RecentDiscs", paths);
    }
    /// A fresh window reading what the settings files hold now.
    void reopenWindow()
    {
        m_window.reset();
        m_window = makeWindow();
        m_window->Settings.FirstStart = false;
        m_window->show();
    }
    bool waitForTop(const QString &path)
    {
        return waitUntil([&] { return m_window->Settings.RecentDiscs.value(0) == path; });
    }
    void drop(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        // Qt hands a drop only to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(60, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QDropEvent event(QPointF(60, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &event);
    }
    /// Presses Snapshot and returns the file name the save dialog offers; then cancels.
    QString offeredName()
    {
        QString offered;
        ModalAnswerer answer([&](QWidget *dialog) {
            if (auto *save = qobject_cast<SaveImageDialog *>(dialog))
                offered = QFileInfo(save->selectedFiles().value(0)).fileName();
            else
                ADD_FAILURE() << "not the save dialog: " << dialog->metaObject()->className();
            dialog->close();
        });
        m_window->ButtonSnapshotClick();
        return offered;
    }
    QString makeFolder(const QString &name)
    {
        const QString path = m_dir.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(RecentDiscsTest, EveryWayOfPlayingADiscPutsItOnTopOnceAndTheListOutlivesTheWindow)
{
    EXPECT_TRUE(shownEntries().empty());

    // The command line, naming the disc by its table of contents.
    m_window->OpenDiscAtStart(disc("pal") + "/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_TRUE(waitForTop(key("pal")));

    // A drop, naming the disc by its root.
    drop(disc("ntsc"));
    ASSERT_TRUE(waitForTop(key("ntsc")));

    // "Open ..." in the menu, choosing an image.
    {
        ModalAnswerer answer([&](QWidget *dialog) {
            if (auto *open = qobject_cast<DiscOpenDialog *>(dialog)) {
                ModalAnswerer::typeFileName(open, disc("pal.iso"));
                open->accept();
            } else {
                ADD_FAILURE() << "not the open dialog: " << dialog->metaObject()->className();
                dialog->close();
            }
        });
        QAction *openItem = nullptr;
        withMenuOpen([&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->text() == "Open ...")
                    openItem = action;
            }
        });
        ASSERT_TRUE(openItem);
        openItem->trigger();
    }
    EXPECT_EQ(shownPaths(), QStringList({ key("pal.iso"), key("ntsc"), key("pal") }));

    // The oldest chosen again from the list plays and moves up.
    choose("RecentDisc3");
    EXPECT_EQ(QString::fromStdString(engineOf(m_window->Player()).ResolvedInputPath()), key("pal"));
    EXPECT_TRUE(waitUntil([this] { return engineOf(m_window->Player()).State() == GraphState::Running; }));
    EXPECT_EQ(shownPaths(), QStringList({ key("pal"), key("pal.iso"), key("ntsc") }));

    // The same disc by another spelling stays one entry; a folder without a disc is not kept.
    m_window->OpenDisc(disc("ntsc") + "//./");
    m_window->OpenDisc(makeFolder("no-disc-here"));
    m_window->OpenDisc(m_dir.path() + "/nothing");
    const QStringList expected { key("ntsc"), key("pal"), key("pal.iso") };
    EXPECT_EQ(shownPaths(), expected);

    // An odd name survives the settings file, and the next window shows the same list.
    const QString odd = m_dir.path() + "/Café, Vol. 1 & 2";
    ASSERT_TRUE(QFile::link(disc("wide"), odd));
    m_window->OpenDisc(odd);
    reopenWindow();
    EXPECT_EQ(shownPaths(), QStringList { odd + "/VIDEO_TS" } + expected);
    withMenuOpen([&](QMenu *menu) {
        // What the menu shows once it has taken its shortcut marks out.
        EXPECT_TRUE(item(menu, "RecentDisc1")->iconText().endsWith("Café, Vol. 1 & 2/VIDEO_TS"))
            << item(menu, "RecentDisc1")->iconText().toStdString();
    });
}

TEST_F(RecentDiscsTest, TheListKeepsTheEightNewest)
{
    // Folders that exist but hold no disc, and one more name for a disc.
    QStringList stored;
    for (int i = 1; i <= 7; ++i)
        stored << makeFolder(QString("seed%1").arg(i));
    const QString copy = m_dir.path() + "/copy";
    ASSERT_TRUE(QFile::link(disc("ntsc"), copy));
    stored << copy;
    storeList(stored);
    reopenWindow();
    QStringList expected = stored;
    expected.last() = copy + "/VIDEO_TS";
    ASSERT_EQ(shownPaths(), expected);

    m_window->OpenDisc(copy);
    expected.removeLast();
    expected.prepend(copy + "/VIDEO_TS");
    EXPECT_EQ(shownPaths(), expected) << "moved up, not added";

    // A folder that does not play stays where it is.
    m_window->OpenDisc(stored[3]);
    EXPECT_EQ(shownPaths(), expected);

    m_window->OpenDisc(disc("pal"));
    expected.removeLast();
    expected.prepend(key("pal"));
    EXPECT_EQ(shownPaths(), expected);
    EXPECT_EQ(expected.size(), 8);
}

TEST_F(RecentDiscsTest, MissingDiscsAreGreyedAndRemoveMissingTakesOnlyThem)
{
    const QString soon = makeFolder("unplugged-soon");
    storeList({ disc("pal"), m_dir.path() + "/gone", soon, disc("pal.iso"), m_dir.path() + "/gone.iso" });
    reopenWindow();
    // Gone since the program started: the menu looks again at every opening.
    ASSERT_TRUE(QDir(soon).removeRecursively());
    const std::vector<Entry> greyed { { key("pal"), true }, { m_dir.path() + "/gone", false }, { soon, false },
        { key("pal.iso"), true }, { m_dir.path() + "/gone.iso", false } };
    EXPECT_EQ(shownEntries(), greyed);
    withMenuOpen([&](QMenu *menu) {
        ASSERT_TRUE(item(menu, "RemoveMissingDiscs1"));
        EXPECT_TRUE(item(menu, "RemoveMissingDiscs1")->isEnabled());
    });

    choose("RemoveMissingDiscs1");
    const std::vector<Entry> present { { key("pal"), true }, { key("pal.iso"), true } };
    EXPECT_EQ(shownEntries(), present);
    withMenuOpen([&](QMenu *menu) { EXPECT_FALSE(item(menu, "RemoveMissingDiscs1")->isEnabled()); });
    reopenWindow();
    EXPECT_EQ(shownEntries(), present);
}

TEST_F(RecentDiscsTest, ClearListEmptiesTheMenuForGood)
{
    storeList({ disc("pal"), disc("ntsc") });
    reopenWindow();
    ASSERT_EQ(shownPaths().size(), 2);
    choose("ClearRecentDiscs1");
    withMenuOpen([&](QMenu *menu) {
        for (QAction *action : menu->actions())
            EXPECT_FALSE(action->property("stillmarkRecentDisc").toBool()) << action->text().toStdString();
        EXPECT_EQ(menu->actions().constLast()->text(), "Open ...");
    });
    reopenWindow();
    EXPECT_TRUE(shownEntries().empty());
}

TEST_F(RecentDiscsTest, AStoredListIsReadDefensively)
{
    const QString pal = QDir::cleanPath(disc("pal"));
    QString hundreds;
    for (int i = 1; i <= 400; ++i)
        hundreds += QString("/nowhere/d%1, , relative%1, ").arg(i % 200);
    struct Case
    {
        const char *what;
        QString raw;
        QStringList read;
    };
    const Case cases[] = {
        { "empty", "", {} },
        { "nothing stored", "@Invalid()", {} },
        { "only separators", ", , ,", {} },
        { "a number", "42", {} },
        { "a stored picture of another type", "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QPoint\\0\\0\\0\\0\\x1)", {} },
        { "not local paths", "relative/pal, hello, http://example.com/disc.iso, C:\\\\DVD, ~/discs", {} },
        { "control characters", "/tmp/a\\tb, /tmp/c\\nd", {} },
        { "a very long path", "/" + QString(5000, 'a'), {} },
        { "one disc spelt four ways", pal + ", " + pal + "/, " + pal + "/VIDEO_TS, " + pal + "/VIDEO_TS/VIDEO_TS.IFO",
            { key("pal") } },
        { "hundreds, junk between", hundreds,
            { "/nowhere/d1", "/nowhere/d2", "/nowhere/d3", "/nowhere/d4", "/nowhere/d5", "/nowhere/d6", "/nowhere/d7",
                "/nowhere/d8" } },
    };
    for (const Case &c : cases) {
        QFile file(userFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Options]\nRecentDiscs=" + c.raw.toUtf8() + "\n");
        file.close();
        const AppSettings read
            = SettingsStore(userFile(), m_dir.path() + "/machine.conf", m_dir.path() + "/Pictures").load();
        EXPECT_EQ(read.RecentDiscs, c.read) << c.what;
    }

    // The window shows what is left and plays on.
    reopenWindow();
    EXPECT_EQ(shownPaths().size(), 8);
    m_window->OpenDisc(disc("pal"));
    EXPECT_EQ(shownPaths().value(0), key("pal"));
}

// The name a first manual save offers says where the frame is: compared with the code burnt
// into the frame the view shows.
TEST_F(RecentDiscsTest, TheFirstSaveProposesLabelTitleChapterAndTimeAndARememberedNameWins)
{
    struct Case
    {
        const char *disc;
        const char *label;
        int title;
        int frame;
        int fps;
        int chapter;
    };
    // Chapters: pal title 1 at 0, 4, 8 s; title 2 at 0, 2, 4, 6 s; ntsc title 1 at 0, 2, 4 s.
    const Case cases[] = {
        { "pal.iso", "STILLMARK_PAL", 1, 5 * 25 + 7, 25, 2 },
        { "pal", "DVD", 2, 6 * 25 + 13, 25, 4 },
        { "ntsc", "DVD", 1, 3 * 30 + 5, 30, 2 },
    };
    m_window->Settings.SaveMode = true;
    m_window->Settings.ExtenInd = 5;
    for (const Case &c : cases) {
        m_window->OpenDisc(disc(c.disc));
        ASSERT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); })) << c.disc;
        m_window->ButtonPlayPauseClick();
        ASSERT_TRUE(m_window->Player().holdFrame(c.title, c.frame)) << c.disc;
        const QString offered = offeredName();
        const auto code = codeOf(ui().ImageEnView1->picture());
        ASSERT_TRUE(code) << c.disc;
        ASSERT_EQ(code->title, c.title) << c.disc;
        ASSERT_EQ(code->frame, c.frame) << c.disc;
        const int seconds = code->frame / c.fps;
        const QString expected = QString("%1_t%2_c%3_%4-%5-%6.%7.png")
                                     .arg(c.label)
                                     .arg(code->title, 2, 10, QChar('0'))
                                     .arg(c.chapter, 2, 10, QChar('0'))
                                     .arg(seconds / 3600)
                                     .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                                     .arg(seconds % 60, 2, 10, QChar('0'))
                                     .arg(code->frame % c.fps, 2, 10, QChar('0'));
        EXPECT_EQ(offered, expected) << c.disc;
    }

    // Once a name is chosen it is offered again, wherever the player stands.
    const QString chosen = m_dir.path() + "/mine.png";
    {
        ModalAnswerer answer([&](QWidget *dialog) {
            if (auto *save = qobject_cast<SaveImageDialog *>(dialog)) {
                ModalAnswerer::typeFileName(save, chosen);
                static_cast<QDialog *>(save)->accept();
            } else {
                dialog->close();
            }
        });
        m_window->ButtonSnapshotClick();
    }
    ASSERT_TRUE(QFileInfo(chosen).isFile());
    ASSERT_TRUE(m_window->Player().holdFrame(1, 40));
    EXPECT_EQ(offeredName(), "mine.png");
}

// A frame picked in a search is named for itself: the search grabbed others after it, here
// across a chapter's start.
TEST_F(RecentDiscsTest, APickedFrameIsProposedUnderItsOwnPlace)
{
    m_window->OpenDisc(disc("pal.iso"));
    ASSERT_TRUE(waitUntil([this] { return codeOf(ui().ImageEnView1->videoFrame()).has_value(); }));
    m_window->ButtonPlayPauseClick();
    ASSERT_TRUE(m_window->Player().holdFrame(1, 95));
    m_window->Settings.SaveMode = true;

    QString offered;
    ModalAnswerer answer([&](QWidget *dialog) {
        if (auto *search = qobject_cast<TFormFindFrame *>(dialog)) {
            search->ui()->SpinEditFrames->setValue(10);
            search->ui()->JvSpeedButtonStart->click();
            EXPECT_TRUE(waitUntil([&] { return search->ui()->JvSpeedButtonStart->isEnabled(); }, 20000));
            ThumbnailGrid &grid = *search->ui()->ImageEnMView1;
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.thumbnailRect(1).center());
            search->ui()->BtnOk->click();
        } else if (auto *save = qobject_cast<SaveImageDialog *>(dialog)) {
            offered = QFileInfo(save->selectedFiles().value(0)).fileName();
            save->reject();
        } else {
            dialog->close();
        }
    });
    ui().JvSpeedButtonRight->click();
    ASSERT_TRUE(m_window->FramePicked);
    ASSERT_EQ(codeOf(ui().ImageEnView1->picture())->frame, 97);
    m_window->ButtonSnapshotClick();
    EXPECT_EQ(offered, "STILLMARK_PAL_t01_c01_0-00-03.22.jpg");
}
}
