#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace stillmark::media
{

inline constexpr int64_t NoTimestamp = std::numeric_limits<int64_t>::min();

/// Kinds of elementary stream found in a DVD program stream.
enum class StreamKind
{
    Video,
    MpegAudio,
    Ac3,
    Dts,
    Lpcm,
    Subpicture
};

/// One PES packet's payload, without the DVD sub-stream header (LPCM keeps its format bytes).
struct PesPayload
{
    StreamKind kind = StreamKind::Video;
    /// Sub-stream number within its kind (0 to 7 for audio, 0 to 31 for subpictures).
    int stream = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
    /// Presentation time in 90 kHz ticks, or NoTimestamp.
    int64_t pts = NoTimestamp;
};

/**
 * Splits one 2048-byte DVD pack (MPEG-2 program stream) into PES payloads and calls
 * `sink(const PesPayload&)` for each video, audio and subpicture packet. Navigation and
 * padding packets are skipped; a damaged header ends the pack quietly.
 */
template<typename Sink> void demuxPack(const uint8_t *pack, size_t size, Sink &&sink);

namespace detail
{

inline int64_t readTimestamp(const uint8_t *p)
{
    return (int64_t(p[0] & 0x0e) << 29) | (int64_t(p[1]) << 22) | (int64_t(p[2] & 0xfe) << 14) | (int64_t(p[3]) << 7)
        | (int64_t(p[4]) >> 1);
}

} // namespace detail

template<typename Sink> void demuxPack(const uint8_t *pack, size_t size, Sink &&sink)
{
    size_t pos = 0;
    while (pos + 6 <= size) {
        if (pack[pos] != 0 || pack[pos + 1] != 0 || pack[pos + 2] != 1)
            return;
        const uint8_t code = pack[pos + 3];
        if (code == 0xba) {
            if ((pack[pos + 4] & 0xc0) == 0x40) {
                if (pos + 14 > size)
                    return;
                pos += 14 + (pack[pos + 13] & 7);
            } else {
                pos += 12;
            }
            continue;
        }
        if (code == 0xb9) {
            pos += 4;
            continue;
        }
        const size_t length = 6 + ((size_t(pack[pos + 4]) << 8) | pack[pos + 5]);
        if (pos + length > size)
            return;
        const bool isVideo = code >= 0xe0 && code <= 0xef;
        const bool isMpegAudio = code >= 0xc0 && code <= 0xdf;
        if ((isVideo || isMpegAudio || code == 0xbd) && length >= 9 && (pack[pos + 6] & 0xc0) == 0x80) {
            const uint8_t *header = pack + pos;
            const size_t headerEnd = 9 + size_t(header[8]);
            if (headerEnd <= length) {
                PesPayload payload;
                if ((header[7] & 0x80) && header[8] >= 5)
                    payload.pts = detail::readTimestamp(header + 9);
                const uint8_t *data = header + headerEnd;
                size_t dataSize = length - headerEnd;
                bool known = true;
                if (isVideo) {
                    payload.kind = StreamKind::Video;
                } else if (isMpegAudio) {
                    payload.kind = StreamKind::MpegAudio;
                    payload.stream = code & 0x07;
                } else if (dataSize > 0) {
                    const uint8_t sub = data[0];
                    size_t skip = 0;
                    if (sub >= 0x20 && sub <= 0x3f) {
                        payload.kind = StreamKind::Subpicture;
                        skip = 1;
                    } else if (sub >= 0x80 && sub <= 0x87) {
                        payload.kind = StreamKind::Ac3;
                        skip = 4;
                    } else if (sub >= 0x88 && sub <= 0x8f) {
                        payload.kind = StreamKind::Dts;
                        skip = 4;
                    } else if (sub >= 0xa0 && sub <= 0xa7) {
                        payload.kind = StreamKind::Lpcm;
                        // The three bytes after this header describe the samples; the LPCM
                        // decoder reads them from every packet.
                        skip = 4;
                    } else {
                        known = false;
                    }
                    payload.stream = sub & (payload.kind == StreamKind::Subpicture ? 0x1f : 0x07);
                    if (skip > dataSize)
                        known = false;
                    data += skip;
                    dataSize -= std::min(skip, dataSize);
                } else {
                    known = false;
                }
                if (known && dataSize > 0) {
                    payload.data = data;
                    payload.size = dataSize;
                    sink(payload);
                }
            }
        }
        pos += length;
    }
}

} // namespace stillmark::media
