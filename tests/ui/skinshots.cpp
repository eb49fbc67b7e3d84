/*
 * Renders a sample window and two dialogs to PNG files with the skin off, on and off again, so
 * that the looks can be compared by eye. The constructor of the sample builds the window, main
 * shows it and switches the skin, and the shooting functions open a popup or dialog, grab it and
 * close it again. Nothing compares pixels: each step returns a bool for a failed save or a skin in
 * the wrong state, and main folds these into the exit code. Timed event loops between the steps
 * let Qt show and paint what the next grab needs.
 */
#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fonts.h"
#include "formabout.h"
#include "formhelp.h"
#include "glyphs.h"
#include "skin.h"

namespace
{

// Runs a nested event loop for the given time, so that queued show, layout and paint events are
// handled before the caller goes on. It waits for the time alone, not for a condition.
void settle(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The place is in the panel's coordinates, as no layout manages these buttons, and the panel owns
// the button as its parent. A null icon selects the text-only style; with an icon the text goes
// below it.
QToolButton *toolButton(QWidget *panel, const QRect &place, const QString &text, const QIcon &icon)
{
    auto *button = new QToolButton(panel);
    button->setGeometry(place);
    button->setText(text);
    button->setAutoRaise(true);
    // Without focus of their own, the buttons leave it in the file name field, where shootWindow
    // puts it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    button->setIcon(icon);
    return button;
}

// Controls put into the group are placed by hand in its own coordinates, so callers start them at
// about y 20 to stay below the title.
QGroupBox *smallGroup(QWidget *panel, const QRect &place, const QString &title)
{
    auto *group = new QGroupBox(title, panel);
    group->setGeometry(place);
    return group;
}

// The main window's layout in small: the tool bar row, a separator, a form with every other
// kind of control beside a text with both scroll bars, and the status line.
struct SampleWindow
{
    QMainWindow window;
    // These pointers are kept for shootWindow and own nothing: the objects belong to the window's
    // tree and go with it.
    QMenu *control = nullptr;
    QComboBox *speed = nullptr;
    QToolButton *play = nullptr;
    QLineEdit *name = nullptr;

    SampleWindow()
    {
        window.setWindowTitle(QStringLiteral("Stillmark"));
        window.setFont(arialPixels(14));
        window.resize(980, 560);

        control = window.menuBar()->addMenu(QStringLiteral("&Control"));
        // A menu shows the text after the tab in its shortcut column. It is only text here, and no
        // key is bound to the action.
        control->addAction(QStringLiteral("Play/Pause\tSpace"));
        control->addAction(QStringLiteral("Stop"));
        QAction *disabled = control->addAction(QStringLiteral("Set Position...\tCtrl+G"));
        disabled->setEnabled(false);
        control->addSeparator();
        QAction *loop = control->addAction(QStringLiteral("Loop"));
        loop->setCheckable(true);
        loop->setChecked(true);
        QMenu *speeds = control->addMenu(QStringLiteral("Speed"));
        for (const char *s : { "x 1", "x 2", "x 4" }) {
            QAction *a = speeds->addAction(QString::fromLatin1(s));
            a->setCheckable(true);
        }
        control->addAction(Glyphs::snapshot(), QStringLiteral("Snapshot\tF5"));
        window.menuBar()->addMenu(QStringLiteral("&View"));
        window.menuBar()->addMenu(QStringLiteral("&Tools"));
        window.menuBar()->addMenu(QStringLiteral("&Help"));

        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        window.setCentralWidget(central);

        auto *panel = new QFrame;
        panel->setFrameShape(QFrame::NoFrame);
        // The tallest children start at y 8 and are 49 high, so they end at 57 and fit into the
        // fixed 65.
        panel->setFixedHeight(65);
        toolButton(panel, QRect(4, 8, 80, 48), QStringLiteral("Disc"), Glyphs::disc());
        // Like the main window's search buttons, these two keep their own style for their direction.
        auto *ownDirection = new QProxyStyle;
        // QWidget::setStyle does not take ownership, so the window is made the parent of the
        // style. One object can then serve both search buttons.
        ownDirection->setParent(&window);
        toolButton(panel, QRect(91, 8, 29, 48), QStringLiteral("<<"), QIcon())->setStyle(ownDirection);
        play = toolButton(panel, QRect(120, 8, 90, 48), QStringLiteral("Play"), Glyphs::play());
        toolButton(panel, QRect(210, 8, 29, 48), QStringLiteral(">>"), QIcon())->setStyle(ownDirection);
        QGroupBox *speedBox = smallGroup(panel, QRect(250, 8, 150, 49), QStringLiteral("Speed, %"));
        auto *percent = new QSpinBox(speedBox);
        percent->setRange(1, 1600);
        percent->setValue(100);
        // The spin box ends at x 71 and the list starts at 76, leaving 5 pixels between them; the
        // list ends at 145, inside the group's 150.
        percent->setGeometry(9, 20, 62, 24);
        speed = new QComboBox(speedBox);
        speed->addItems(
            { QStringLiteral("100%"), QStringLiteral("x 2"), QStringLiteral("x 4"), QStringLiteral("/ 2") });
        speed->setGeometry(76, 20, 69, 24);
        QToolButton *snapshot
            = toolButton(panel, QRect(408, 8, 90, 48), QStringLiteral("Snapshot"), Glyphs::snapshot());
        // A checked button adds the pressed-in face to the picture, next to the flat ones.
        snapshot->setCheckable(true);
        snapshot->setChecked(true);
        toolButton(panel, QRect(500, 8, 80, 48), QStringLiteral("Options"), Glyphs::options());
        QGroupBox *title = smallGroup(panel, QRect(590, 8, 110, 49), QStringLiteral("Title"));
        auto *titles = new QComboBox(title);
        titles->addItems({ QStringLiteral("1"), QStringLiteral("2") });
        titles->setGeometry(9, 20, 92, 24);
        QGroupBox *zoom = smallGroup(panel, QRect(710, 8, 150, 49), QStringLiteral("Zoom, %"));
        auto *zoomValue = new QSpinBox(zoom);
        zoomValue->setRange(10, 800);
        zoomValue->setValue(100);
        zoomValue->setGeometry(9, 20, 62, 24);
        QToolButton *fit = toolButton(zoom, QRect(76, 18, 66, 28), QStringLiteral("Fit"), Glyphs::fit());
        // Replaces the text-under-icon style and the 24 pixel icon set by toolButton, since this
        // button is only 28 high.
        fit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fit->setIconSize(QSize(16, 16));
        layout->addWidget(panel);

        auto *bevel = new QFrame;
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setFixedHeight(9);
        layout->addWidget(bevel);

        auto *body = new QHBoxLayout;
        body->setContentsMargins(10, 8, 10, 10);
        body->setSpacing(12);
        body->addWidget(formGroup(), 0);
        auto *text = new QPlainTextEdit;
        // Without wrapping, the long lines need the horizontal scroll bar, as the 60 lines need
        // the vertical one.
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        QStringList lines;
        // The frame number grows by 25 a line: the first line names frame 1025, the last one frame
        // 2500.
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("%1. Frame %2 of title 1, chapter 3: a still saved as PNG with its own "
                                    "number in the name, ready to be opened by any viewer.")
                         .arg(i)
                         .arg(1000 + i * 25);
        text->setPlainText(lines.join(QLatin1Char('\n')));
        // With stretch 1 against 0 for the form, the text takes the width that the form does not
        // need.
        body->addWidget(text, 1);
        layout->addLayout(body, 1);

        auto *status = new QLabel(QStringLiteral("Screenshot is saved to /home/user/Pictures/still_0001.png"));
        status->setObjectName(QStringLiteral("StatusBar1"));
        status->setFixedHeight(22);
        status->setFrameShape(QFrame::Panel);
        status->setFrameShadow(QFrame::Sunken);
        status->setMargin(2);
        status->setIndent(2);
        status->setAutoFillBackground(true);
        // Only the text colour is changed, on a copy of the label's palette, so the other roles
        // stay as they were.
        QPalette blue = status->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        status->setPalette(blue);
        layout->addWidget(status);
    }

    // Also sets the name member, which is null until the constructor calls this. The returned
    // group has no parent yet; the caller must put it into a layout, which hands it to the central
    // widget.
    QGroupBox *formGroup()
    {
        auto *group = new QGroupBox(QStringLiteral("Snapshot options"));
        auto *form = new QFormLayout(group);
        form->setVerticalSpacing(8);
        name = new QLineEdit(QStringLiteral("still_%04d"));
        form->addRow(QStringLiteral("File name:"), name);
        auto *folder = new QLineEdit;
        folder->setPlaceholderText(QStringLiteral("Pictures folder"));
        form->addRow(QStringLiteral("Folder:"), folder);
        auto *format = new QComboBox;
        format->setEditable(true);
        format->addItems({ QStringLiteral("PNG"), QStringLiteral("JPEG"), QStringLiteral("TIFF") });
        form->addRow(QStringLiteral("Format:"), format);
        auto *quality = new QSpinBox;
        quality->setRange(1, 100);
        quality->setValue(90);
        // Disabled controls stand among the enabled ones so that both faces are in the same
        // picture.
        quality->setEnabled(false);
        form->addRow(QStringLiteral("Quality:"), quality);

        auto *checks = new QVBoxLayout;
        auto *ask = new QCheckBox(QStringLiteral("Ask for a name each time"));
        ask->setChecked(true);
        auto *flip = new QCheckBox(QStringLiteral("Flip horizontally"));
        auto *some = new QCheckBox(QStringLiteral("Apply to some titles"));
        some->setTristate(true);
        some->setCheckState(Qt::PartiallyChecked);
        auto *off = new QCheckBox(QStringLiteral("Keep the subtitles (no disc)"));
        off->setEnabled(false);
        for (QCheckBox *box : { ask, flip, some, off })
            checks->addWidget(box);
        // Radio buttons with the same parent exclude each other, so checking this one leaves the
        // next unchecked. The check boxes above are not affected.
        auto *original = new QRadioButton(QStringLiteral("Original size"));
        original->setChecked(true);
        auto *shown = new QRadioButton(QStringLiteral("Size on screen"));
        checks->addWidget(original);
        checks->addWidget(shown);
        form->addRow(checks);

        auto *buttons = new QHBoxLayout;
        auto *save = new QPushButton(QStringLiteral("Save"));
        save->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"));
        auto *apply = new QPushButton(QStringLiteral("Apply"));
        apply->setEnabled(false);
        buttons->addWidget(save);
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        form->addRow(buttons);
        return group;
    }
};

// The format is given explicitly, so the file's extension does not decide it. The folder is not
// created here: if it is missing, the save fails, the path is printed as FAILED and false goes
// back to the caller.
bool save(const QImage &image, const QString &path)
{
    const bool saved = image.save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// A popup is a window of its own: it is painted over the window's picture where it stands.
QImage withPopup(QWidget &window, QWidget &popup)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    // The difference of the two global origins is the popup's place inside the window's picture.
    // With the window at (40, 60) and the popup at (44, 82) it is drawn at (4, 22). Whatever
    // reaches past the window's edge is cut off.
    painter.drawPixmap(popup.mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), popup.grab());
    return picture;
}

// The signal is connected before the switch, and the timer limits the wait to 3 seconds if no
// signal ends the loop. Success is judged by the skin's state afterwards, not by which of the two
// ended the wait.
bool switchSkin(SkinData &skin, bool on)
{
    QEventLoop loop;
    QObject::connect(&skin, &SkinData::skinChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    skin.setActive(on);
    loop.exec();
    settle();
    return skin.active() == on;
}

// Takes three pictures; for the look "on" they are skin_on.png, skin_on_menu.png and
// skin_on_combo.png. The window must already be on screen, because the pointer and the popups use
// global positions. Each popup is closed before the next step so that it does not show up there.
bool shootWindow(SampleWindow &sample, const QDir &folder, const QString &look)
{
    sample.name->setFocus();
    // The pointer over Play shows the hover face of a tool button.
    QCursor::setPos(sample.play->mapToGlobal(sample.play->rect().center()));
    settle();
    bool ok = save(sample.window.grab().toImage(), folder.filePath(QStringLiteral("skin_%1.png").arg(look)));

    QMenuBar *bar = sample.window.menuBar();
    // Making the title active on the bar opens its menu, which must be up before an item in it can
    // be highlighted.
    bar->setActiveAction(sample.control->menuAction());
    settle();
    // Index 1 is Stop, a plain enabled item, so the picture shows the highlight without opening a
    // submenu.
    sample.control->setActiveAction(sample.control->actions().at(1));
    settle();
    // The save stands before ok, so it runs even after an earlier failure; the other way round &&
    // would skip it.
    ok = save(withPopup(sample.window, *sample.control), folder.filePath(QStringLiteral("skin_%1_menu.png").arg(look)))
        && ok;
    sample.control->hide();

    sample.speed->showPopup();
    settle();
    // The view sits inside a popup container, and window() returns that container, so its frame is
    // in the picture too.
    QWidget *list = sample.speed->view()->window();
    ok = save(withPopup(sample.window, *list), folder.filePath(QStringLiteral("skin_%1_combo.png").arg(look))) && ok;
    sample.speed->hidePopup();
    settle();
    return ok;
}

// Uses show rather than exec, which would block until someone closed the dialog.
bool shootDialog(QDialog &dialog, const QString &path)
{
    dialog.show();
    settle();
    const bool ok = save(dialog.grab().toImage(), path);
    dialog.hide();
    return ok;
}

} // namespace

// Writes PNGs of a sample window with the skin off and on, its open menu and drop-down list,
// the Help and About dialogs under the skin, and the window with the skin switched off again,
// into the folder given as the first argument.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QDir folder(QApplication::arguments().value(1, QStringLiteral(".")));
    // Locals are destroyed in reverse order, so the window goes before the skin, and both before
    // the application that widgets need.
    SkinData skin;
    SampleWindow sample;
    sample.window.move(40, 40);
    sample.window.show();
    sample.window.activateWindow();
    settle(300);

    // Taken before any switch, so it shows the state in which a new SkinData starts.
    bool ok = shootWindow(sample, folder, QStringLiteral("off"));
    ok = switchSkin(skin, true) && ok;
    ok = shootWindow(sample, folder, QStringLiteral("on")) && ok;

    // The dialogs are created while the skin is on, so they are not carried through a switch
    // before their pictures are taken.
    const LinkSettings links;
    TFormHelp help(QStringLiteral("English"), links);
    TFormAbout about(QStringLiteral("1.0.0.0"), links);
    ok = shootDialog(help, folder.filePath(QStringLiteral("skin_on_formhelp.png"))) && ok;
    ok = shootDialog(about, folder.filePath(QStringLiteral("skin_on_formabout.png"))) && ok;

    // Switched off again, the window must look as it did at the start.
    ok = switchSkin(skin, false) && ok;
    // To be held against skin_off.png: a trace of the skin left behind would show as a difference
    // between the two.
    ok = save(sample.window.grab().toImage(), folder.filePath(QStringLiteral("skin_off_again.png"))) && ok;
    return ok ? 0 : 1;
}
