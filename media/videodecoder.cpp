/*
 * Decodes MPEG-2 payloads into frames and converts frames to packed B,G,R,X pixels. In decode()
 * the bytes pass through m_input, whose callback times each complete picture, chooses what the
 * decoder may skip and sends it on; sendPacket() then hands out the frames that are ready. drain()
 * delivers what is still held and flush() discards it; both renew the parser, so no old bytes or
 * group time carry over. If setup fails, m_context stays null and these calls do nothing.
 */
#include "videodecoder.h"

#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "medialog.h"

namespace stillmark::media
{

namespace
{

// Damaged discs make the decoder complain per macroblock; that belongs in our log, not on
// the terminal of a headless tool.
void logFromLibav(void *, int level, const char *format, va_list args)
{
    // In libav higher levels are less severe, so this drops everything milder than a warning.
    if (level > AV_LOG_WARNING)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line(text);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    mediaLog(LogLevel::Debug, "libav: " + line);
}

} // namespace

VideoDecoder::VideoDecoder(int threads)
{
    // The libav log callback is global to the process, so one installation serves every decoder.
    static std::once_flag logOnce;
    std::call_once(logOnce, [] { av_log_set_callback(logFromLibav); });
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame) {
        // Freeing also nulls m_context, which makes isOpen() false; the destructor releases the
        // packet and frame.
        avcodec_free_context(&m_context);
        return;
    }
    // On SD material one or two slice threads beat automatic threading, and frame threads
    // would add pictures of delay to every seek.
    m_context->thread_count = threads;
    m_context->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        mediaLog(LogLevel::Error, "cannot open the MPEG-2 decoder");
        avcodec_free_context(&m_context);
        return;
    }
    resetParser();
}

void VideoDecoder::setKeyFramesOnly(bool keyOnly)
{
    // decode() sets skip_frame again for each picture from m_keyOnly; setting it here too covers
    // the picture drain() sends.
    m_keyOnly = keyOnly;
    if (m_context)
        m_context->skip_frame = keyOnly ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
}

VideoDecoder::~VideoDecoder()
{
    if (m_parser)
        av_parser_close(m_parser);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);
}

void VideoDecoder::resetParser()
{
    m_groupBase = INT64_MIN;
    if (m_parser)
        av_parser_close(m_parser);
    // A fresh parser is what drops a half-collected picture.
    m_parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
}

int64_t VideoDecoder::timestampFor(const uint8_t *picture, int size, int64_t parsedPts, int64_t frameTicks)
{
    // A PES packet holding the starts of several small pictures times only the first; the
    // others get their time from their display position (temporal reference) in the group.
    for (int i = 0; i + 5 < size; ++i) {
        if (picture[i] != 0 || picture[i + 1] != 0 || picture[i + 2] != 1)
            continue;
        // A group header restarts the temporal references, so the old base no longer applies.
        if (picture[i + 3] == 0xb8) {
            m_groupBase = INT64_MIN;
        } else if (picture[i + 3] == 0x00) {
            // Ten bits across two bytes: 0x01 0x40 gives 4 | 1 = 5.
            const int temporalReference = (picture[i + 4] << 2) | (picture[i + 5] >> 6);
            if (parsedPts != AV_NOPTS_VALUE) {
                // With 3600 ticks per picture, time 97200 at reference 2 puts the base at 90000;
                // an untimed picture with reference 1 then gets 93600.
                m_groupBase = parsedPts - temporalReference * frameTicks;
                return parsedPts;
            }
            return m_groupBase == INT64_MIN ? AV_NOPTS_VALUE : m_groupBase + temporalReference * frameTicks;
        }
    }
    return parsedPts;
}

void VideoDecoder::decode(
    const uint8_t *data, size_t size, int64_t pts, int64_t frameTicks, const FrameCallback &onFrame)
{
    if (!m_context || !m_parser)
        return;
    const int64_t streamPts = pts == INT64_MIN ? AV_NOPTS_VALUE : pts;
    m_input.parse(m_parser, m_context, data, size, streamPts, [&](uint8_t *packet, int packetSize) {
        m_packet->data = packet;
        m_packet->size = packetSize;
        m_packet->pts = timestampFor(packet, packetSize, m_parser->pts, frameTicks);
        m_packet->dts = AV_NOPTS_VALUE;
        // Slice threads only, so the setting applies to exactly this picture.
        const bool skippable
            = m_skipBefore != INT64_MIN && m_packet->pts != AV_NOPTS_VALUE && m_packet->pts < m_skipBefore;
        // Key-frame mode wins over skipping, and a picture without a time is not skipped, since it
        // cannot be known to be early.
        m_context->skip_frame = m_keyOnly ? AVDISCARD_NONKEY : skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        sendPacket(m_packet, onFrame);
    });
}

void VideoDecoder::sendPacket(AVPacket *packet, const FrameCallback &onFrame)
{
    // A null packet starts draining, so it goes on to the receive loop whatever the send returns.
    if (avcodec_send_packet(m_context, packet) < 0 && packet)
        return; // a damaged picture: the decoder resynchronises on the next one
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        onFrame(m_frame);
        // The frame is released after the callback; a receiver that keeps the picture needs its
        // own reference or copy.
        av_frame_unref(m_frame);
    }
}

void VideoDecoder::drain(const FrameCallback &onFrame)
{
    if (!m_context || !m_parser)
        return;
    uint8_t *out = nullptr;
    int outSize = 0;
    // Empty input signals the end of the stream, which releases the last picture although no later
    // start code closed it.
    av_parser_parse2(m_parser, m_context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0) {
        m_packet->data = out;
        m_packet->size = outSize;
        m_packet->pts = m_parser->pts;
        m_packet->dts = AV_NOPTS_VALUE;
        sendPacket(m_packet, onFrame);
    }
    sendPacket(nullptr, onFrame);
    // After the null packet the decoder refuses new input until it is flushed.
    avcodec_flush_buffers(m_context);
    resetParser();
}

void VideoDecoder::flush()
{
    if (!m_context)
        return;
    avcodec_flush_buffers(m_context);
    resetParser();
}

PictureConverter::~PictureConverter()
{
    sws_freeContext(m_scaler);
}

bool PictureConverter::convert(const AVFrame *frame, VideoFrame &out)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return false;
    // The cached context is reused while size and format stay the same and replaced otherwise, so
    // the returned pointer must be stored back.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
        frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    out.width = frame->width;
    out.height = frame->height;
    out.stride = frame->width * 4;
    const size_t bytes = size_t(out.stride) * out.height;
    if (out.pixels.size() != bytes)
        out.pixels.resize(bytes);
    uint8_t *planes[4] = { out.pixels.data(), nullptr, nullptr, nullptr };
    int strides[4] = { out.stride, 0, 0, 0 };
    // sws_scale returns the number of lines written; anything but the full height counts as
    // failure.
    return sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) == frame->height;
}

} // namespace stillmark::media
