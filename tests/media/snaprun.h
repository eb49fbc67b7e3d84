#pragma once

// Runs stillmark-snap as a separate process, as a user or a script does, and reads back what it
// wrote.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

#include "framecode.h"

namespace snaprun
{

struct Result
{
    int exitCode = -1;
    std::string output;
};

/// Starts stillmark-snap with `arguments` (a shell word list), behind `launcher` (e.g. "nice")
/// when given; stdout and stderr both go to the returned pipe. Null when it cannot be started.
inline FILE *startSnap(const std::string &arguments, const std::string &launcher = {})
{
    const std::string command
        = launcher + (launcher.empty() ? "" : " ") + STILLMARK_BIN_DIR "/stillmark-snap " + arguments + " 2>&1";
    return popen(command.c_str(), "r");
}

/// Collects the output of a process from startSnap and waits for it to end.
inline Result finishSnap(FILE *pipe)
{
    Result result;
    if (!pipe)
        return result;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline Result runSnap(const std::string &arguments)
{
    return finishSnap(startSnap(arguments));
}

/// Starts stillmark-snap with `arguments` as its own process (no shell between, so a signal
/// reaches it); its pid, or 0 when it cannot be started.
inline pid_t spawnSnap(std::vector<std::string> arguments)
{
    const std::string snap = STILLMARK_BIN_DIR "/stillmark-snap";
    arguments.insert(arguments.begin(), snap);
    std::vector<char *> argv;
    for (std::string &word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, snap.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

inline std::string disc(const std::string &name)
{
    return std::string(STILLMARK_DISC_DIR) + "/" + name;
}

/// Reads a binary PPM (P6, maxval 255) as the tool writes it.
inline bool readPpm(const std::filesystem::path &path, int &width, int &height, std::vector<uint8_t> &rgb)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic >> width >> height >> maxValue;
    file.get();
    if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0)
        return false;
    rgb.resize(size_t(width) * height * 3);
    file.read(reinterpret_cast<char *>(rgb.data()), std::streamsize(rgb.size()));
    return bool(file);
}

/// Whether ImageMagick's convert is there to read the types other than PPM.
inline bool haveConvert()
{
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

/// Reads any picture the tool writes: a PPM itself, another type through ImageMagick.
inline bool readPicture(const std::filesystem::path &path, int &width, int &height, std::vector<uint8_t> &rgb)
{
    if (path.extension() == ".ppm")
        return readPpm(path, width, height, rgb);
    const std::filesystem::path pixmap = path.string() + ".read.ppm";
    // One thread, so the tests running beside it keep their core.
    const std::string command
        = "MAGICK_THREAD_LIMIT=1 convert '" + path.string() + "' 'ppm:" + pixmap.string() + "' 2>/dev/null";
    const bool read = std::system(command.c_str()) == 0 && readPpm(pixmap, width, height, rgb);
    std::filesystem::remove(pixmap);
    return read;
}

/// The frame code painted into a written PPM; nullopt when the file or its code is unreadable.
inline std::optional<FrameCode> frameCodeOf(const std::filesystem::path &path)
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!readPpm(path, width, height, rgb))
        return std::nullopt;
    return decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
}

} // namespace snaprun
