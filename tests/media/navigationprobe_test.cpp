// The disc's navigation tried in a child first: a child that dies keeps the program alive and
// the disc refused; a child that answers or cannot run changes nothing.
#include "navigationprobe.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "mediaengine.h"
#include "snaprun.h"

using namespace stillmark::media;
using namespace std::chrono_literals;

namespace
{
namespace fs = std::filesystem;

/// A stand-in probe program: a shell script with `body`.
fs::path script(const std::string &name, const std::string &body)
{
    // The name keeps the scripts of one run apart, and the process id keeps those of test programs
    // running at the same time apart.
    const fs::path path = fs::temp_directory_path() / ("stillmark-probe-" + name + "-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the script is completely
    // written, and no longer open for writing, before it is started as a program.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(NavigationProbe, TheChildsEndTellsWhetherTheDiscCanBeTrusted)
{
    // Unknown covers both a child that outlives the time limit and one that cannot be started;
    // only death by a signal counts as Crashed here. The hanging script uses exec so that the
    // sleeping process is the child itself and not a grandchild of the probe.
    const struct
    {
        const char *what;
        std::string program;
        ProbeOutcome outcome;
    } cases[] = {
        { "the tool itself on a sound disc", STILLMARK_BIN_DIR "/stillmark-snap", ProbeOutcome::Sound },
        { "a child that dies", script("dies", "kill -SEGV $$").string(), ProbeOutcome::Crashed },
        { "a child that hangs", script("hangs", "exec sleep 30").string(), ProbeOutcome::Unknown },
        { "no such program", "/nonexistent/stillmark-snap", ProbeOutcome::Unknown },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = std::chrono::steady_clock::now();
        // The limit of 1s is far below the script's 30s sleep, so the 5s bound below fails if the
        // probe waits for the child to finish by itself.
        EXPECT_EQ(probeNavigation(c.program, snaprun::disc("pal"), 1s), c.outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

TEST(NavigationProbe, AnEngineWhoseProbeDiesRefusesTheDiscAndLives)
{
    MediaEngine engine;
    engine.SetNavigationProbe(script("dies-engine", "kill -SEGV $$").string());
    engine.SetDVDInputPath(snaprun::disc("pal"));
    engine.Connect();
    EXPECT_EQ(engine.DiscOpened(), DiscStatus::Damaged);
    EXPECT_FALSE(engine.DVDPlayAt(1, 1));
    engine.Disconnect();

    // The same engine and path are used again with only the probe program changed, so an earlier
    // refusal must not stick to either of them.
    engine.SetNavigationProbe(STILLMARK_BIN_DIR "/stillmark-snap");
    engine.Connect();
    EXPECT_EQ(engine.DiscOpened(), DiscStatus::Opened);
    engine.Disconnect();
}

} // namespace
