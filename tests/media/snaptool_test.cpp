#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "framecode.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string output;
};

Result runSnap(const std::string& arguments)
{
    const std::string command = std::string(STILLMARK_BIN_DIR) + "/stillmark-snap " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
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

std::string disc(const std::string& name)
{
    return std::string(STILLMARK_DISC_DIR) + "/" + name;
}

/// Reads a binary PPM (P6, maxval 255) as written by the tool.
bool readPpm(const fs::path& path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic >> width >> height >> maxValue;
    file.get();
    if (magic != "P6" || maxValue != 255 || width <= 0 || height <= 0)
        return false;
    rgb.resize(size_t(width) * height * 3);
    file.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(file);
}

class SnapToolTest : public ::testing::Test {
protected:
    fs::path output = fs::temp_directory_path() / ("stillmark-snap-test-" + std::to_string(::getpid()) + ".ppm");
    void TearDown() override { fs::remove(output); }
};

TEST_F(SnapToolTest, WritesTheExactFrameAtTheGivenTime)
{
    struct Case {
        std::string disc;
        int title;
        std::string time;
        int frame;
    };
    const Case cases[] = {
        {"pal", 1, "0:00:06.520", 163},
        {"pal.iso", 2, "0:00:07", 175},
        {"ntsc", 1, "0:00:05.5", 165},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc + " " + c.time);
        const Result result = runSnap(disc(c.disc) + " --title " + std::to_string(c.title) + " --time " + c.time
            + " -o " + output.string());
        ASSERT_EQ(result.exitCode, 0) << result.output;
        int width = 0, height = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(readPpm(output, width, height, rgb));
        EXPECT_EQ(width, 720);
        const auto code = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->frame, c.frame);
        EXPECT_EQ(code->title, c.title);
    }
}

TEST_F(SnapToolTest, ColdSnapshotsRunTogetherOnABusyMachineAreAllExact)
{
    struct Case {
        int title;
        std::string time;
        int frame;
    };
    // Last frames of chapters and of titles: where a late or lost picture shows first.
    const Case cases[] = {
        {1, "0:00:03.96", 99}, {1, "0:00:07.96", 199}, {1, "0:00:09.96", 249},
        {2, "0:00:01.96", 49}, {2, "0:00:07.96", 199}, {3, "0:00:03.96", 99},
    };
    std::atomic<bool> busy{true};
    std::vector<std::thread> hogs;
    for (int i = 0; i < 2; ++i) {
        hogs.emplace_back([&busy] {
            volatile uint64_t spin = 0;
            while (busy)
                spin = spin + 1;
        });
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<std::future<Result>> runs;
        std::vector<fs::path> files;
        for (size_t i = 0; i < std::size(cases); ++i) {
            files.push_back(fs::temp_directory_path() / ("stillmark-snap-load-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".ppm"));
            const std::string arguments = disc("pal") + " --title " + std::to_string(cases[i].title) + " --time "
                + cases[i].time + " -o " + files.back().string();
            runs.push_back(std::async(std::launch::async, [arguments] { return runSnap(arguments); }));
        }
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE("title " + std::to_string(cases[i].title) + " at " + cases[i].time);
            const Result result = runs[i].get();
            EXPECT_EQ(result.exitCode, 0) << result.output;
            int width = 0, height = 0;
            std::vector<uint8_t> rgb;
            if (readPpm(files[i], width, height, rgb)) {
                const auto code = decodeFrameCode(rgb.data(), width, height, width * 3, PixelLayout::Rgb24);
                ASSERT_TRUE(code);
                EXPECT_EQ(*code, (FrameCode{cases[i].frame, cases[i].title}));
            } else {
                ADD_FAILURE() << "no picture written";
            }
            fs::remove(files[i]);
        }
    }
    busy = false;
    for (auto& hog : hogs)
        hog.join();
}

TEST_F(SnapToolTest, InfoPrintsTitlesChaptersAndLengthsAsJson)
{
    const Result result = runSnap("--info " + disc("pal"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("\"title\": 2, \"fps\": 25"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"frames\": 200, \"length\": 8.000"), std::string::npos);
    EXPECT_NE(result.output.find("{\"chapter\": 4, \"start\": 6.000, \"length\": 2.000}"), std::string::npos);
}

TEST_F(SnapToolTest, BadRequestsFailWithAMessageAndWriteNothing)
{
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"/nonexistent/disc --title 1 --time 0:00:01", "no DVD-Video was found"},
        {STILLMARK_SOURCE_DIR " --title 1 --time 0:00:01", "no DVD-Video was found"},
        {disc("pal") + " --title 4 --time 0:00:01", "no title 4"},
        {disc("pal") + " --title 3 --time 0:00:04", "only 00: 00: 04: 00 long"},
        {disc("pal") + " --title 1 --time 1:75:00", "not a time"},
        {disc("pal") + " --title x --time 0:00:01", "not a title number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = runSnap(c.arguments + " -o " + output.string());
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(output));
    }
    const Result info = runSnap("--info /nonexistent/disc");
    EXPECT_NE(info.exitCode, 0);
    EXPECT_NE(info.output.find("no DVD-Video was found"), std::string::npos);
}

} // namespace
