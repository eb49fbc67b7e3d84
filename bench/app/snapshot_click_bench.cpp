// One Snapshot click in automatic mode on a paused 720 x 576 frame: capture, JPEG, report.
// Run: bin/snapshot_click_bench DISC_FOLDER (QT_QPA_PLATFORM=offscreen).
#include <cstdio>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "formstillmark.h"
#include "imageview.h"
#include "ui_formstillmark.h"

namespace
{
QString g_disc;

void SnapshotClick(benchmark::State &state)
{
    QTemporaryDir dir;
    // Settings and pictures live in the temporary folder, which is declared first and so outlives
    // the window.
    TForm_Stillmark window(SettingsStore(dir.path() + "/user.conf", dir.path() + "/m.conf", dir.path() + "/Pictures"));
    window.Settings.FirstStart = false;
    window.show();
    window.OpenDisc(g_disc);
    QElapsedTimer clock;
    clock.start();
    // Pictures reach the view while events are processed, so the loop pumps them until one is
    // there, for at most five seconds.
    while (window.ui()->ImageEnView1->videoFrame().isNull() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    window.ButtonPlayPauseClick();
    window.Settings.SaveMode = false;
    window.Settings.Extension = "jpg";
    window.Settings.Path = dir.path() + "/shots/";
    for (auto _ : state) {
        window.ButtonSnapshotClick();
        // The clean-up between clicks is kept out of the measured time.
        state.PauseTiming();
        // Keep the folder small so the name search costs the same every time.
        QDir(dir.path() + "/shots").removeRecursively();
        QDir().mkpath(dir.path() + "/shots");
        state.ResumeTiming();
    }
    window.Stop1Click();
}
BENCHMARK(SnapshotClick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

int main(int argc, char **argv)
{
    // The application object must exist before a benchmark creates the window. Initialize then
    // takes the benchmark library's own options out of argv, which leaves the disc folder as
    // argv[1].
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DISC_FOLDER\n", argv[0]);
        return 2;
    }
    g_disc = QString::fromLocal8Bit(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
