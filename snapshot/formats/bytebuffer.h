#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rowencoder.h"

namespace stillmark
{
/// The encoded file as it grows in memory. Writers encode the whole file here before a
/// single byte reaches the disk, so an encoder failure can never leave a partial file.
/// Supports seeking because libtiff and OpenJPEG patch headers after the data.
class ByteBuffer
{
public:
    void write(const void *data, std::size_t size);
    void put8(uint8_t value);
    void put16le(uint16_t value);
    void put32le(uint32_t value);
    void put16be(uint16_t value);

    /// Makes room for `size` bytes in all, so a writer that knows its file's size up front
    /// never holds a half-grown copy beside the grown one.
    void reserve(std::size_t size) { m_bytes.reserve(size); }
    /// Moves the write position; a position past the end grows the buffer with zeros.
    void seek(std::size_t position);
    std::size_t position() const { return m_position; }
    std::size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t> &bytes() const { return m_bytes; }
    std::vector<uint8_t> takeBytes();

private:
    std::vector<uint8_t> m_bytes;
    std::size_t m_position = 0;
};

/// A row encoder's output kept in a buffer, for a picture written whole.
class BufferSink final : public ByteSink
{
public:
    explicit BufferSink(ByteBuffer &out)
        : m_out(out)
    { }
    void write(std::span<const uint8_t> bytes) override { writeAt(m_out.size(), bytes); }
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes) override
    {
        m_out.seek(std::size_t(offset));
        m_out.write(bytes.data(), bytes.size());
    }

private:
    ByteBuffer &m_out;
};
}
