#include "playback/pcmring.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{

std::vector<char> sequence(std::size_t size, int first = 0)
{
    std::vector<char> bytes(size);
    std::iota(bytes.begin(), bytes.end(), char(first));
    return bytes;
}

class PcmRingTest : public ::testing::Test
{
protected:
    // Three four-byte frames: small enough that every test wraps around the end.
    PcmRing ring { 12, 4 };
};

TEST_F(PcmRingTest, BytesComeOutInTheOrderTheyWentInAcrossTheWrap)
{
    const auto data = sequence(40);
    std::vector<char> out;
    std::size_t in = 0;
    // Uneven write and read sizes move the seam to every offset.
    const std::size_t writes[] = { 8, 4, 12, 8, 8 };
    const std::size_t reads[] = { 4, 8, 12, 4, 12 };
    for (int step = 0; step < 5; ++step) {
        const std::size_t size = std::min(writes[step], ring.capacity() - ring.size());
        ASSERT_EQ(ring.write(data.data() + in, size, 0ms), size);
        in += size;
        char buffer[16];
        const std::size_t got = ring.read(buffer, reads[step]);
        out.insert(out.end(), buffer, buffer + got);
    }
    char buffer[16];
    const std::size_t rest = ring.read(buffer, sizeof buffer);
    out.insert(out.end(), buffer, buffer + rest);
    ASSERT_EQ(out.size(), in);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    EXPECT_EQ(ring.totalRead(), in);
}

TEST_F(PcmRingTest, OnlyWholeFramesGoInAndComeOut)
{
    const auto data = sequence(7);
    EXPECT_EQ(ring.write(data.data(), 7, 0ms), 4u);
    char buffer[8];
    EXPECT_EQ(ring.read(buffer, 3), 0u);
    EXPECT_EQ(ring.read(buffer, 7), 4u);
    EXPECT_EQ(PcmRing(10, 4).capacity(), 8u);
    EXPECT_EQ(PcmRing(1, 4).capacity(), 4u);
}

TEST_F(PcmRingTest, AStalledReaderMakesALateWriteDropTheOldestSoundAsPlayed)
{
    const auto data = sequence(32);
    char buffer[12];
    ASSERT_EQ(ring.read(buffer, 12), 0u);
    // Four frames into three: after the wait the first frame gives way.
    EXPECT_EQ(ring.write(data.data(), 16, 20ms), 16u);
    EXPECT_EQ(ring.totalDropped(), 4u);
    // More than the whole ring at once: only the newest three frames survive.
    EXPECT_EQ(ring.write(data.data() + 16, 16, 0ms), 16u);
    EXPECT_EQ(ring.totalDropped(), 20u);
    ASSERT_EQ(ring.read(buffer, sizeof buffer), 12u);
    EXPECT_TRUE(std::equal(buffer, buffer + 12, data.data() + 20));
    // Read plus dropped is where the stream stands.
    EXPECT_EQ(ring.totalRead() + ring.totalDropped(), 32u);
    ring.clear();
    EXPECT_EQ(ring.totalDropped(), 0u);
}

TEST_F(PcmRingTest, ABlockedWriterFinishesOnceTheReaderMakesRoom)
{
    const auto data = sequence(24);
    auto writer = std::async(std::launch::async, [&] { return ring.write(data.data(), 24, 10s); });
    std::vector<char> out;
    while (out.size() < 24) {
        char buffer[4];
        const std::size_t got = ring.read(buffer, sizeof buffer);
        out.insert(out.end(), buffer, buffer + got);
        if (got == 0)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(writer.get(), 24u);
    EXPECT_EQ(out, data);
}

TEST_F(PcmRingTest, ClearDropsQueuedSoundRestartsTheCountAndLetsAWriterIn)
{
    const auto data = sequence(24);
    ASSERT_EQ(ring.write(data.data(), 12, 0ms), 12u);
    char buffer[4];
    ring.read(buffer, 4);
    auto writer = std::async(std::launch::async, [&] { return ring.write(data.data() + 12, 12, 10s); });
    while (writer.wait_for(1ms) != std::future_status::ready)
        ring.clear();
    EXPECT_EQ(writer.get(), 12u);
    EXPECT_EQ(ring.totalRead(), 0u);
    // Whatever survived the clears is a whole-frame tail of the second write.
    const std::size_t left = ring.size();
    char rest[12];
    ASSERT_EQ(ring.read(rest, sizeof rest), left);
    EXPECT_TRUE(std::equal(rest, rest + left, data.data() + 24 - left));
}

TEST_F(PcmRingTest, CloseReleasesABlockedWriterAndRefusesWritesUntilReopened)
{
    const auto data = sequence(24);
    auto writer = std::async(std::launch::async, [&] { return ring.write(data.data(), 24, 60s); });
    while (ring.size() < 12)
        std::this_thread::sleep_for(1ms);
    ring.close();
    // A closed ring refuses rather than drops, so the writer stops where it was.
    EXPECT_EQ(ring.totalDropped(), 0u);
    EXPECT_EQ(writer.get(), 12u);
    EXPECT_TRUE(ring.isClosed());
    char buffer[12];
    ring.read(buffer, sizeof buffer);
    EXPECT_EQ(ring.write(data.data(), 4, 60s), 0u);
    ring.reopen();
    EXPECT_EQ(ring.write(data.data(), 4, 0ms), 4u);
}

} // namespace
