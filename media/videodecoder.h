#pragma once

#include <vector>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "streamparser.h"
#include "videoframe.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace stillmark::media
{

/**
 * MPEG-2 video from PES payloads to pictures: splits the elementary stream into pictures,
 * decodes them and converts a picture to B,G,R,X on request. Used by one thread at a time.
 * The pts of each decoded AVFrame is the PES time given with the bytes that started it.
 */
class VideoDecoder
{
public:
    using FrameCallback = std::function<void(AVFrame *)>;

    explicit VideoDecoder(int threads = 1);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    bool isOpen() const { return m_context != nullptr; }

    /// Feeds elementary stream bytes; calls `onFrame` for each picture that comes out.
    /// `frameTicks` is one picture's duration in 90 kHz ticks, used to time pictures whose
    /// PES packet carried no timestamp.
    void decode(const uint8_t *data, size_t size, int64_t pts, int64_t frameTicks, const FrameCallback &onFrame);
    /// Puts out every picture the parser and decoder still hold (a still frame must be seen),
    /// then gets ready for new data.
    void drain(const FrameCallback &onFrame);
    /// Drops everything held (after a jump).
    void flush();
    /// Decodes intra pictures only (fast play) or every picture.
    void setKeyFramesOnly(bool keyOnly);
    bool keyFramesOnly() const { return m_keyOnly; }
    /// Pictures no other picture refers to (B pictures) timed before `ticks` are skipped, not
    /// decoded: on the way to an exact frame nobody sees them. INT64_MIN decodes them again.
    void setSkipUnreferencedBefore(int64_t ticks) { m_skipBefore = ticks; }

private:
    void sendPacket(AVPacket *packet, const FrameCallback &onFrame);
    void resetParser();
    int64_t timestampFor(const uint8_t *picture, int size, int64_t parsedPts, int64_t frameTicks);

    AVCodecContext *m_context = nullptr;
    AVCodecParserContext *m_parser = nullptr;
    StreamParser m_input;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    /// Time of temporal reference 0 in the current group of pictures.
    int64_t m_groupBase = INT64_MIN;
    bool m_keyOnly = false;
    int64_t m_skipBefore = INT64_MIN;
};

/// Turns decoded pictures into B,G,R,X frames at their native size (X is 255). One thread.
class PictureConverter
{
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter &) = delete;
    PictureConverter &operator=(const PictureConverter &) = delete;

    bool convert(const AVFrame *frame, VideoFrame &out);

private:
    SwsContext *m_scaler = nullptr;
};

} // namespace stillmark::media
