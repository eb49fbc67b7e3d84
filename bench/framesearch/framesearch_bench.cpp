// Find Frame's costs at 720 x 576.
//   QT_QPA_PLATFORM=offscreen bin/framesearch_bench DISC_FOLDER
//     Tick/1, Tick/-1: one tick of a search forwards or backwards as the dialog makes it (the
//       engine's exact step to the next frame, capture in the real window with the sharpness
//       score, append to the grid, repaint) every 40 ms as at 25 grabs a second, with median
//       and p99 per tick and where the time goes (step_ms, capture_ms, append_ms).
//     StepOnly/1, StepOnly/-1: the engine's exact step alone, the floor of a tick.
//     Keep/*: keeping one grainy video-like frame without loss: our store against PNG at its
//       fastest level (Qt's writer), and against a plain full-size copy; bytes_per_frame shows
//       what each keeps.
//   QT_QPA_PLATFORM=offscreen /usr/bin/time -v bin/framesearch_bench --frames 10000
//     appends 10,000 distinct frames to a shown grid as a search would and prints what stays
//     in memory and on disk; "Maximum resident set size" is the peak.
#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "formstillmark.h"
#include "framestore.h"
#include "imageview.h"
#include "mediaengine.h"
#include "sharpness.h"
#include "thumbnailgrid.h"
#include "ui_formstillmark.h"

namespace
{
QString g_disc;

/// Smooth picture with a film-like grain of a few levels: harder to compress than the
/// generated discs, as real discs are.
QImage grainyFrame(unsigned seed)
{
    QImage image(720, 576, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::normal_distribution<double> grain(0.0, 2.0);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = int(grain(random));
            row[x] = qRgb(std::clamp((x * 255) / 720 + g + int(seed % 7), 0, 255),
                std::clamp((y * 255) / 576 + g, 0, 255), std::clamp(128 + (x - y) / 8 + g, 0, 255));
        }
    }
    return image;
}

void percentiles(benchmark::State &state, std::vector<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

/// The window paused on a disc's first title, ready for a search.
struct PausedWindow
{
    QTemporaryDir dir;
    TForm_Stillmark window { SettingsStore(
        dir.path() + "/user.conf", dir.path() + "/m.conf", dir.path() + "/Pictures") };

    PausedWindow()
    {
        window.Settings.FirstStart = false;
        window.show();
        window.OpenDisc(g_disc);
        QElapsedTimer clock;
        clock.start();
        while (window.ui()->ImageEnView1->videoFrame().isNull() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        window.ButtonPlayPauseClick();
    }
    ~PausedWindow() { window.Stop1Click(); }

    /// One exact step; the direction turns at the title's ends. Returns when it has landed.
    void step(int &direction)
    {
        PlaybackController &player = window.Player();
        if (!player.stepExactly(direction)) {
            direction = -direction;
            player.stepExactly(direction);
        }
        while (player.stepInProgress())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

void Tick(benchmark::State &state)
{
    PausedWindow paused;
    TForm_Stillmark &window = paused.window;
    ThumbnailGrid grid;
    grid.resize(1321, 600);
    grid.show();
    std::vector<double> ms;
    double step = 0;
    double capture = 0;
    double append = 0;
    int direction = state.range(0);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        clock.restart();
        paused.step(direction);
        const double stepped = double(clock.nsecsElapsed()) / 1e6;
        window.CaptureFrame();
        // Scored as the dialog scores it, on the frame as decoded.
        const auto frame = window.Player().shownFrame();
        benchmark::DoNotOptimize(
            stillmark::media::fieldSharpness(frame->pixels.data(), frame->width, frame->height, frame->stride));
        const double captured = double(clock.nsecsElapsed()) / 1e6;
        grid.appendImage(window.ui()->ImageEnView1->picture());
        const double appended = double(clock.nsecsElapsed()) / 1e6;
        grid.selectLast();
        grid.viewport()->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        step += stepped;
        capture += captured - stepped;
        append += appended - captured;
        // Ticks come 40 ms apart, as at 25 grabs a second; the writer works meanwhile.
        state.PauseTiming();
        while (clock.elapsed() < 40)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    percentiles(state, ms);
    state.counters["step_ms"] = step / double(ms.size());
    state.counters["capture_ms"] = capture / double(ms.size());
    state.counters["append_ms"] = append / double(ms.size());
}
// Forwards (1) and backwards (-1): a step back decodes from the GOP's start.
BENCHMARK(Tick)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(300);

/// The floor: the engine's exact step alone, no picture taken, nothing drawn.
void StepOnly(benchmark::State &state)
{
    PausedWindow paused;
    std::vector<double> ms;
    int direction = state.range(0);
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        paused.step(direction);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    percentiles(state, ms);
}
BENCHMARK(StepOnly)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(300);

void Keep_FrameStore(benchmark::State &state)
{
    const QImage frame = grainyFrame(1);
    FrameStore store;
    for (auto _ : state) {
        store.append(frame);
        // Waits for the writer, so the compression is what is timed.
        while (store.memoryBytes() > 0)
            std::this_thread::yield();
    }
    state.counters["bytes_per_frame"] = double(store.storedBytes()) / double(store.count());
}
BENCHMARK(Keep_FrameStore)->Unit(benchmark::kMillisecond);

void Keep_PngFastest(benchmark::State &state)
{
    const QImage frame = grainyFrame(1);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "PNG", 90);
        bytes = data.size();
    }
    state.counters["bytes_per_frame"] = double(bytes);
}
BENCHMARK(Keep_PngFastest)->Unit(benchmark::kMillisecond);

void Keep_FullCopy(benchmark::State &state)
{
    const QImage frame = grainyFrame(1);
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    state.counters["bytes_per_frame"] = double(frame.sizeInBytes());
}
BENCHMARK(Keep_FullCopy)->Unit(benchmark::kMillisecond);

int searchOfFrames(int frames)
{
    ThumbnailGrid grid;
    grid.resize(1321, 600);
    grid.show();
    // A few distinct pictures, varied per frame so nothing is shared between copies.
    std::vector<QImage> bases;
    for (unsigned i = 0; i < 8; ++i)
        bases.push_back(grainyFrame(i));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        QImage frame = bases[size_t(i) % bases.size()].copy();
        frame.setPixel(i % 720, (i / 720) % 576, qRgb(i % 256, 0, 0));
        grid.appendImage(frame);
        if (i % 25 == 0) {
            grid.selectLast();
            grid.viewport()->repaint();
            QApplication::processEvents();
        }
    }
    const qint64 appended = clock.elapsed();
    while (grid.store().memoryBytes() > 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frames %d appended in %lld ms, all written after %lld ms\n", frames, static_cast<long long>(appended),
        static_cast<long long>(clock.elapsed()));
    std::printf("peak resident %.1f MiB; compressed frames %.1f MiB on disk; a full-size copy each would need "
                "%.1f MiB of memory\n",
        double(usage.ru_maxrss) / 1024.0, double(grid.store().storedBytes()) / (1024.0 * 1024.0),
        double(frames) * 720 * 576 * 4 / (1024.0 * 1024.0));
    const QImage back = grid.image(frames / 2);
    QImage expected = bases[size_t(frames / 2) % bases.size()].copy();
    expected.setPixel((frames / 2) % 720, ((frames / 2) / 720) % 576, qRgb((frames / 2) % 256, 0, 0));
    std::printf("frame %d read back %s\n", frames / 2, back == expected ? "bit for bit" : "DIFFERENT");
    return back == expected ? 0 : 1;
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--frames")
        return searchOfFrames(QByteArray(argv[2]).toInt());
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DISC_FOLDER | --frames N\n", argv[0]);
        return 2;
    }
    g_disc = QString::fromLocal8Bit(argv[1]);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
