// How long a program takes from its start to its first window on the screen: starts it, waits
// for the X server to map a top-level window, stops it, and repeats.
//
//   startup_probe RUNS PROGRAM [ARGS...]
//
// Prints one line per run and then the mean, standard deviation and minimum in milliseconds.
// Needs a display without a window manager (Xvfb), where top-level windows are the root's
// children; the first one mapped is the program's window.

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char **environ;

namespace
{

using Clock = std::chrono::steady_clock;

struct Connection
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
};

// One run: milliseconds to the first map, or a negative value when the program ended first.
double timeToWindow(xcb_connection_t *c, char **argv)
{
    pid_t child = 0;
    const auto start = Clock::now();
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    double elapsed = -1;
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c), &std::free);
        if (event) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
            continue;
        }
        if (xcb_connection_has_error(c) || waitpid(child, nullptr, WNOHANG) == child)
            return -1;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval tick { 0, 20000 };
        select(fd + 1, &readable, nullptr, nullptr, &tick);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // The next run starts with a quiet queue: the closing window's unmap is not a map.
    xcb_flush(c);
    while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>(xcb_poll_for_event(c), &std::free)) { }
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    Connection x;
    if (xcb_connection_has_error(x.c)) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.c);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeToWindow(x.c, argv + 2);
        if (ms < 0) {
            std::fprintf(stderr, "startup_probe: %s ended without showing a window\n", argv[2]);
            return 1;
        }
        std::printf("run %d: %.1f ms\n", i + 1, ms);
        times.push_back(ms);
    }
    double sum = 0, least = times.front();
    for (double t : times) {
        sum += t;
        least = std::min(least, t);
    }
    const double mean = sum / runs;
    double square = 0;
    for (double t : times)
        square += (t - mean) * (t - mean);
    std::printf("mean %.1f ms, sd %.1f ms, min %.1f ms over %d runs\n", mean,
        runs > 1 ? std::sqrt(square / (runs - 1)) : 0.0, least, runs);
    return 0;
}
