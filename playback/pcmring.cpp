/*
 * Moves bytes through a fixed circular buffer guarded by one mutex. Queued data starts at m_head
 * and runs for m_size bytes, wrapping at the end; write appends behind it and read advances the
 * head. A writer facing a full buffer sleeps on m_room, which read, clear and close signal.
 */
#include "pcmring.h"

#include <algorithm>
#include <cstring>

PcmRing::PcmRing(std::size_t capacity, std::size_t frameBytes)
    : m_frameBytes(std::max<std::size_t>(frameBytes, 1))
{
    // With 4-byte frames a capacity of 10 gives 8 bytes and one of 3 gives 4; a buffer that is
    // never empty keeps the modulo steps valid.
    m_buffer.resize(std::max(capacity / m_frameBytes, std::size_t(1)) * m_frameBytes);
}

std::size_t PcmRing::write(const char *data, std::size_t size, std::chrono::milliseconds timeout)
{
    size -= size % m_frameBytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t written = 0;
    std::unique_lock lock(m_mutex);
    while (written < size) {
        if (m_closed)
            break;
        std::size_t room = m_buffer.size() - m_size;
        if (room == 0) {
            // A wake before the deadline, even a spurious one, only loops back to check the closed
            // flag and the room again.
            if (m_room.wait_until(lock, deadline) != std::cv_status::timeout || m_closed)
                continue;
            room = m_buffer.size() - m_size;
            if (room == 0) {
                // The reader is stalled: dropping the oldest sound rather than the newest keeps
                // what is queued contiguous with what comes next.
                const std::size_t drop = std::min(size - written, m_size);
                // With 8 bytes queued in a full ring and 4 left to write, the head moves on by 4
                // and only those are lost.
                m_head = (m_head + drop) % m_buffer.size();
                m_size -= drop;
                m_totalDropped.fetch_add(drop, std::memory_order_acq_rel);
                room = drop;
            }
        }
        // The ring only ever holds whole frames, so the room is a whole number of frames too.
        const std::size_t chunk = std::min(room, size - written);
        const std::size_t tail = (m_head + m_size) % m_buffer.size();
        // A chunk that passes the buffer's end is split: 8 bytes written at tail 4 of 8 go 4 at
        // the end, 4 at the start.
        const std::size_t first = std::min(chunk, m_buffer.size() - tail);
        std::memcpy(m_buffer.data() + tail, data + written, first);
        std::memcpy(m_buffer.data(), data + written + first, chunk - first);
        m_size += chunk;
        written += chunk;
    }
    return written;
}

std::size_t PcmRing::read(char *out, std::size_t maxSize)
{
    std::size_t taken = 0;
    {
        std::lock_guard lock(m_mutex);
        taken = std::min(maxSize - maxSize % m_frameBytes, m_size);
        const std::size_t first = std::min(taken, m_buffer.size() - m_head);
        std::memcpy(out, m_buffer.data() + m_head, first);
        std::memcpy(out + first, m_buffer.data(), taken - first);
        m_head = (m_head + taken) % m_buffer.size();
        m_size -= taken;
        m_totalRead.fetch_add(taken, std::memory_order_acq_rel);
    }
    if (taken > 0)
        m_room.notify_all();
    return taken;
}

void PcmRing::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_head = 0;
        m_size = 0;
        // Reset under the same lock as the queue, so no read or write can count bytes between the
        // two.
        m_totalRead.store(0, std::memory_order_release);
        m_totalDropped.store(0, std::memory_order_release);
    }
    m_room.notify_all();
}

void PcmRing::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_room.notify_all();
}

void PcmRing::reopen()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
}

bool PcmRing::isClosed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

std::size_t PcmRing::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}
