/*
 * Runs a helper program on a disc in a child process and turns the way that child ends into an
 * outcome. The child is spawned with its output discarded, then polled without blocking until it
 * ends or the deadline passes.
 */
#include "navigationprobe.h"

#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "medialog.h"

extern char **environ;

namespace stillmark::media
{

ProbeOutcome probeNavigation(const std::string &program, const std::string &disc, std::chrono::milliseconds timeout)
{
    if (program.empty() || access(program.c_str(), X_OK) != 0)
        return ProbeOutcome::Unknown;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's words (libdvdread's banner among them) are of no use to anyone here.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string probe = "--probe";
    std::string arguments[] = { program, probe, disc };
    // These pointers lead into the strings of `arguments`, which must stay alive and unchanged
    // until the spawn has returned.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ProbeOutcome::Unknown;

    const auto until = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            // Only death by a signal counts as a crash; an ordinary exit gives Sound whatever its
            // exit code.
            if (WIFSIGNALED(status)) {
                mediaLog(LogLevel::Warning,
                    "the disc's navigation data made the probe die (signal " + std::to_string(WTERMSIG(status)) + ")");
                return ProbeOutcome::Crashed;
            }
            return ProbeOutcome::Sound;
        }
        if (ended < 0)
            return ProbeOutcome::Unknown;
        if (std::chrono::steady_clock::now() >= until) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            mediaLog(LogLevel::Info, "the navigation probe gave no answer in time");
            return ProbeOutcome::Unknown;
        }
        std::this_thread::sleep_for(pause);
        // The waits run 1, 2, 4, 8, 16 and then 20 ms, so a quick probe is noticed early and a
        // slow one costs few wake-ups.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace stillmark::media
