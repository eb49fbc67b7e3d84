#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;

namespace stillmark::media
{

/**
 * Feeds elementary-stream bytes to libavcodec's parser and hands out each complete codec
 * packet. libavcodec's parsers and decoders read a little past the end of their input, so the
 * bytes are first copied into a zero-padded buffer that the caller keeps between calls.
 * `firstPts` goes with the first parse call only. Runs on the decoding thread.
 */
class StreamParser
{
public:
    using PacketCallback = std::function<void(uint8_t *packet, int size)>;

    /// Parses `data`; `parser` null means the bytes already form one packet.
    void parse(AVCodecParserContext *parser, AVCodecContext *context, const uint8_t *data, size_t size,
        int64_t firstPts, const PacketCallback &onPacket);

private:
    std::vector<uint8_t> m_padded;
};

} // namespace stillmark::media
