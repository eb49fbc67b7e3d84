#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

/// A bounded byte queue between a writer that may wait and a reader that never does: the
/// sound engine's thread writes PCM, the audio device's thread reads it. Data goes in and out
/// in whole frames only, so dropping or clearing never shifts the channel order.
/// Thread-safe; any number of threads may call any method.
class PcmRing
{
public:
    /// `capacity` is rounded down to whole frames of `frameBytes` (at least one frame).
    PcmRing(std::size_t capacity, std::size_t frameBytes);

    /// Copies the whole frames of `data` in, waiting while the ring is full. Once `timeout` has
    /// passed in total the oldest queued bytes make room instead; they count as dropped, so
    /// read plus dropped stays the position in the stream. Returns the bytes taken: all whole
    /// frames, or fewer when the ring is closed.
    std::size_t write(const char *data, std::size_t size, std::chrono::milliseconds timeout);
    /// Takes up to `maxSize` bytes (whole frames) without waiting; returns the bytes taken.
    std::size_t read(char *out, std::size_t maxSize);
    /// Drops everything queued and restarts the counts of bytes read and dropped.
    void clear();
    /// Releases waiting writers; writes return 0 until `reopen`.
    void close();
    void reopen();

    bool isClosed() const;
    std::size_t size() const;
    std::size_t capacity() const { return m_buffer.size(); }
    std::size_t frameBytes() const { return m_frameBytes; }
    /// Bytes read since construction or the last `clear`. Lock-free.
    std::uint64_t totalRead() const { return m_totalRead.load(std::memory_order_acquire); }
    /// Bytes a late write pushed out unread since construction or the last `clear`. Lock-free.
    std::uint64_t totalDropped() const { return m_totalDropped.load(std::memory_order_acquire); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::vector<char> m_buffer;
    std::size_t m_frameBytes;
    std::size_t m_head = 0; // next byte to read
    std::size_t m_size = 0;
    bool m_closed = false;
    std::atomic<std::uint64_t> m_totalRead { 0 };
    std::atomic<std::uint64_t> m_totalDropped { 0 };
};
