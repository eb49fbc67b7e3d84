// Replays the fuzz targets' seed and crash corpora (tests/fuzz/corpus/TARGET/) in every build:
// an input that once crashed a target stays a test.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "fuzztargets.h"

namespace
{

// One fuzz target: the name of its corpus folder, which also becomes the test name, and its entry
// function.
struct Target
{
    const char *name;
    int (*entry)(const uint8_t *, size_t);
};

// Found by googletest through argument-dependent lookup, so a failure prints the target's name
// instead of the raw bytes of the struct.
void PrintTo(const Target &target, std::ostream *out)
{
    *out << target.name;
}

class CorpusTest : public ::testing::TestWithParam<Target>
{
};

TEST_P(CorpusTest, EveryKeptInputRunsCleanly)
{
    const auto folder = std::filesystem::path(STILLMARK_SOURCE_DIR) / "tests/fuzz/corpus" / GetParam().name;
    size_t inputs = 0;
    // The iterator throws when the folder does not exist, so a missing corpus fails the test too.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), 0);
        ++inputs;
    }
    // Without this count an empty folder would pass, since the loop would then check nothing.
    EXPECT_GT(inputs, 0u) << "the corpus of " << GetParam().name << " is empty";
}

// The last argument builds the test name suffix, which may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(FuzzTargets, CorpusTest,
    ::testing::Values(Target { "psdemuxer", fuzzProgramStream }, Target { "subpicture", fuzzSubpicture },
        Target { "ifocheck", fuzzIfoCheck }, Target { "langfile", fuzzLanguageFile },
        Target { "imagewriters", fuzzImageWriters }),
    [](const ::testing::TestParamInfo<Target> &info) { return std::string(info.param.name); });

} // namespace
