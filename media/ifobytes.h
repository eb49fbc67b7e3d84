#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace stillmark::media::ifobytes
{

inline constexpr size_t SectorSize = 2048;

/// Big-endian reads that never leave the file: a read past its end gives zeros.
class Bytes
{
public:
    explicit Bytes(std::span<const uint8_t> data)
        : m_data(data)
    { }

    size_t size() const { return m_data.size(); }
    bool has(size_t offset, size_t length) const { return offset <= m_data.size() && length <= m_data.size() - offset; }
    uint8_t u8(size_t offset) const { return has(offset, 1) ? m_data[offset] : 0; }
    uint32_t u16(size_t offset) const { return uint32_t(u8(offset)) << 8 | u8(offset + 1); }
    uint32_t u32(size_t offset) const { return u16(offset) << 16 | u16(offset + 2); }

private:
    std::span<const uint8_t> m_data;
};

} // namespace stillmark::media::ifobytes
