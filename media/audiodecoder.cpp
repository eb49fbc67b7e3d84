/*
 * Turns the compressed sound handed to decode() into interleaved 16-bit stereo at the source's own
 * rate. decode() opens a codec when there is none or the kind has changed, then passes each packet
 * from m_input to sendPacket(), which drains the decoded frames, resamples them and calls onPcm.
 * One packet, one frame and one sample buffer are reused throughout, so samples are valid only
 * during the callback.
 */
#include "audiodecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "medialog.h"

namespace stillmark::media
{

namespace
{

// A kind without a sound codec gives AV_CODEC_ID_NONE, for which no decoder is found, so open()
// returns false.
AVCodecID codecFor(StreamKind kind)
{
    switch (kind) {
    case StreamKind::Ac3:
        return AV_CODEC_ID_AC3;
    case StreamKind::MpegAudio:
        return AV_CODEC_ID_MP2;
    case StreamKind::Lpcm:
        return AV_CODEC_ID_PCM_DVD;
    case StreamKind::Dts:
        return AV_CODEC_ID_DTS;
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace

AudioDecoder::AudioDecoder()
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc())
{ }

AudioDecoder::~AudioDecoder()
{
    close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
}

void AudioDecoder::close()
{
    if (m_parser)
        av_parser_close(m_parser);
    // av_parser_close takes the pointer by value, unlike the two calls below, which also null
    // theirs; a stale pointer would be closed twice.
    m_parser = nullptr;
    avcodec_free_context(&m_context);
    swr_free(&m_resampler);
    m_resamplerRate = 0;
}

bool AudioDecoder::open(StreamKind kind)
{
    close();
    m_kind = kind;
    const AVCodec *codec = avcodec_find_decoder(codecFor(kind));
    // The constructor cannot report a failed allocation, so it is caught here. Each failure leaves
    // m_context null, which makes the next decode() try again.
    if (!codec || !m_packet || !m_frame)
        return false;
    m_context = avcodec_alloc_context3(codec);
    if (!m_context)
        return false;
    m_context->thread_count = 1;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        mediaLog(LogLevel::Warning, std::string("cannot open the sound decoder ") + codec->name);
        avcodec_free_context(&m_context);
        return false;
    }
    // LPCM packets carry whole samples with their own header; the others need framing.
    if (kind != StreamKind::Lpcm)
        m_parser = av_parser_init(codec->id);
    return true;
}

void AudioDecoder::flush()
{
    // Reopening discards the state of codec, parser and resampler together. Before the first
    // decode() there is nothing to drop.
    if (m_context) {
        const StreamKind kind = m_kind;
        open(kind);
    }
}

void AudioDecoder::decode(StreamKind kind, const uint8_t *data, size_t size, const PcmCallback &onPcm)
{
    if ((!m_context || kind != m_kind) && !open(kind))
        return;
    m_input.parse(m_parser, m_context, data, size, AV_NOPTS_VALUE, [&](uint8_t *packet, int packetSize) {
        // The packet only borrows these bytes; with no buffer reference set, avcodec_send_packet
        // makes its own copy if it keeps them.
        m_packet->data = packet;
        m_packet->size = packetSize;
        sendPacket(m_packet, onPcm);
    });
}

void AudioDecoder::sendPacket(AVPacket *packet, const PcmCallback &onPcm)
{
    if (avcodec_send_packet(m_context, packet) < 0)
        return; // a damaged frame: the next one decodes on its own
    // One packet may yield no frame or several, so this reads until the decoder wants more input
    // or fails.
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        const int rate = m_frame->sample_rate;
        const uint64_t layout = m_frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? m_frame->ch_layout.u.mask : 0;
        // A resampler is configured for one input form. Output uses the same rate, so only
        // channels and sample format are converted.
        if (!m_resampler || rate != m_resamplerRate || m_frame->format != m_resamplerFormat
            || layout != m_resamplerLayout) {
            swr_free(&m_resampler);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &m_frame->ch_layout,
                    AVSampleFormat(m_frame->format), rate, 0, nullptr)
                    < 0
                || swr_init(m_resampler) < 0) {
                swr_free(&m_resampler);
                av_frame_unref(m_frame);
                continue;
            }
            m_resamplerRate = rate;
            m_resamplerFormat = m_frame->format;
            m_resamplerLayout = layout;
        }
        // Leaves 256 spare frames, two values each: 1536 decoded samples give (1536 + 256) * 2 =
        // 3584 values. The pointer is taken after the resize, which may move the buffer.
        m_pcm.resize(size_t(m_frame->nb_samples + 256) * 2);
        uint8_t *outPlanes[1] = { reinterpret_cast<uint8_t *>(m_pcm.data()) };
        const int frames = swr_convert(m_resampler, outPlanes, m_frame->nb_samples + 256,
            const_cast<const uint8_t **>(m_frame->extended_data), m_frame->nb_samples);
        if (frames > 0)
            onPcm(m_pcm.data(), frames, rate);
        av_frame_unref(m_frame);
    }
}

} // namespace stillmark::media
