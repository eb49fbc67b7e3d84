// stillmark-snap on a busy machine: several cold processes at once beside threads that keep
// every core busy. Decoding then looks slow on the wall clock, which must never cost a
// snapshot its exact frame, least of all at a chapter's or a title's last frame.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "snaprun.h"

namespace
{

namespace fs = std::filesystem;

/// Threads spinning until destroyed.
class CpuHogs
{
public:
    explicit CpuHogs(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spins = spins + 1;
            });
        }
    }
    ~CpuHogs()
    {
        m_stop = true;
        for (auto &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

TEST(SnapUnderLoadTest, ParallelSnapshotsBesideBusyCoresWriteTheExactLastFramesOfChaptersAndTitles)
{
    struct Case
    {
        int title;
        const char *time;
        int frame;
    };
    // pal: title 1 has chapters at 0, 4 and 8 s and 250 frames, title 2 chapters every 2 s,
    // title 3 100 frames. Each frame ends a group of pictures: the decoder holds it until the
    // next group, or the end of the title, pushes it out.
    const Case cases[] = {
        { 1, "0:00:03.96", 99 },
        { 1, "0:00:07.96", 199 },
        { 2, "0:00:01.96", 49 },
        { 1, "0:00:09.96", 249 },
        { 3, "0:00:03.96", 99 },
    };
    const fs::path dir = fs::temp_directory_path() / ("stillmark-snapload-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CpuHogs hogs(int(std::max(2u, std::thread::hardware_concurrency())));
    // The snapshots run niced below the hogs: each gets a small share of a core, so decoding a
    // picture takes many times its CPU time on the wall clock, as on a machine busy with other
    // work. A second round makes a fault that depends on scheduling all but certain to show.
    for (int round = 0; round < 2; ++round) {
        std::vector<FILE *> running;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            running.push_back(snaprun::startSnap(snaprun::disc("pal") + " --title " + std::to_string(c.title)
                    + " --time " + c.time + " -o " + (dir / (std::to_string(i) + ".ppm")).string(),
                "nice -n 10"));
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case &c = cases[i];
            SCOPED_TRACE("round " + std::to_string(round) + ": title " + std::to_string(c.title) + " at " + c.time);
            const snaprun::Result result = snaprun::finishSnap(running[i]);
            const fs::path output = dir / (std::to_string(i) + ".ppm");
            EXPECT_EQ(result.exitCode, 0) << result.output;
            const auto code = snaprun::frameCodeOf(output);
            EXPECT_TRUE(code && *code == (FrameCode { c.frame, c.title }))
                << "wrote "
                << (code ? "frame " + std::to_string(code->frame) + " of title " + std::to_string(code->title)
                         : "no readable frame");
            fs::remove(output);
        }
    }
    fs::remove_all(dir);
}

} // namespace
