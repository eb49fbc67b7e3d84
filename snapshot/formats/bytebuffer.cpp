/*
 * Keeps a byte vector and a write position: write overwrites what lies under the position and
 * grows the vector only for the part past its end, and the multi-byte puts split values by shifts,
 * so the result does not depend on the machine's byte order.
 */
#include "bytebuffer.h"

#include <cstring>
#include <utility>

namespace stillmark
{
void ByteBuffer::write(const void *data, std::size_t size)
{
    // An empty vector's data() may be null, which memcpy must not get even for zero bytes.
    if (size == 0)
        return;
    if (m_position + size > m_bytes.size())
        m_bytes.resize(m_position + size);
    std::memcpy(m_bytes.data() + m_position, data, size);
    m_position += size;
}

void ByteBuffer::put8(uint8_t value)
{
    if (m_position == m_bytes.size()) {
        m_bytes.push_back(value);
        ++m_position;
        return;
    }
    write(&value, 1);
}

void ByteBuffer::put16le(uint16_t value)
{
    const uint8_t b[2] = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) };
    write(b, 2);
}

void ByteBuffer::put32le(uint32_t value)
{
    const uint8_t b[4] = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24) };
    write(b, 4);
}

void ByteBuffer::put16be(uint16_t value)
{
    const uint8_t b[2] = { static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value) };
    write(b, 2);
}

void ByteBuffer::seek(std::size_t position)
{
    if (position > m_bytes.size())
        m_bytes.resize(position);
    m_position = position;
}

std::vector<uint8_t> ByteBuffer::takeBytes()
{
    // Without this reset, a later write would zero-fill the emptied vector up to the old position.
    m_position = 0;
    return std::exchange(m_bytes, {});
}
}
