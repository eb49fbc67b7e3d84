#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "psdemuxer.h"
#include "streamparser.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace stillmark::media
{

/**
 * DVD sound (AC-3, MPEG audio, LPCM, DTS) from PES payloads to 16-bit stereo PCM. Opens the
 * decoder for the kind it is first given and reopens when the kind changes. One thread.
 */
class AudioDecoder
{
public:
    /// Interleaved stereo samples: `frames` sample frames at `sampleRate`.
    using PcmCallback = std::function<void(const int16_t *samples, int frames, int sampleRate)>;

    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    void decode(StreamKind kind, const uint8_t *data, size_t size, const PcmCallback &onPcm);
    /// Drops everything held (after a jump).
    void flush();

private:
    bool open(StreamKind kind);
    void close();
    void sendPacket(AVPacket *packet, const PcmCallback &onPcm);

    StreamKind m_kind = StreamKind::Video;
    AVCodecContext *m_context = nullptr;
    AVCodecParserContext *m_parser = nullptr;
    StreamParser m_input;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    SwrContext *m_resampler = nullptr;
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    uint64_t m_resamplerLayout = 0;
    std::vector<int16_t> m_pcm;
};

} // namespace stillmark::media
