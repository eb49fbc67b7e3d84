// Drives the main window through three moments a user meets and writes a screenshot of each
// into the folder given as the first argument, the disc folder as the second. Run it under a
// real X server (xvfb-run) to look at the result.

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>

#include "formstillmark.h"
#include "imageview.h"
#include "mediaengine.h"
#include "playertesting.h"
#include "ui_formstillmark.h"

namespace
{
void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

void shot(TForm_Stillmark &window, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    const bool saved = window.screen()->grabWindow(0).save(path, "PNG");
    std::printf("%s %s: %s\n", saved ? "wrote" : "FAILED", qPrintable(path), qPrintable(window.windowTitle()));
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir folder(args.value(1, QStringLiteral(".")));
    const QString discs = args.value(2);
    QTemporaryDir settings;
    TForm_Stillmark window(SettingsStore(
        settings.path() + "/user.conf", settings.path() + "/machine.conf", settings.path() + "/Pictures"));
    window.Settings.FirstStart = false;
    window.show();
    auto &ui = *window.ui();
    auto &engine = engineOf(window.Player());

    // Paused, then one step right with the arrow key: the caption shows the target, still paused.
    window.OpenDisc(discs + "/pal");
    pump(1500);
    window.ButtonPlayPauseClick();
    pump(300);
    window.ImageEnView1SpecialKey(Qt::Key_Right);
    pump(1500);
    shot(window, folder, "paused-after-arrow.png");

    // The root menu from the menu list while a title plays.
    window.OpenDisc(discs + "/menu");
    waitFor([&] { return engine.IsMenuShown(); }, 3000);
    const QPointF button = ui.ImageEnView1->mapToView(QPointF(360, 288));
    window.ImageEnView1MouseMove(int(button.x()), int(button.y()));
    window.ImageEnView1MouseDown();
    pump(1500);
    ui.BoxMenu->setCurrentIndex(1);
    window.BoxMenuChange(1);
    waitFor([&] { return engine.IsMenuShown(); }, 3000);
    pump(500);
    shot(window, folder, "root-menu-during-title.png");

    // A title played to its end at x 4, then Play.
    window.OpenDisc(discs + "/pal");
    pump(600);
    ui.SpeedEdit->setValue(400);
    window.BoxTitleChange(2);
    waitFor([&] { return !engine.GetGraphCreated(); }, 8000);
    ui.SpeedEdit->setValue(100);
    window.ButtonPlayPauseClick();
    pump(1500);
    shot(window, folder, "play-after-end.png");
    return 0;
}
