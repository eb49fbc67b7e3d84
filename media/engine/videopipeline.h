#pragma once

// The decoding thread: turns the reader's video packets into pictures for the presenter,
// finds a seek's exact target, gathers backwards chunks and reverses them.

#include <vector>

#include "../videodecoder.h"
#include "deinterlacestage.h"
#include "shared.h"

namespace stillmark::media::engine
{

class VideoPipeline
{
public:
    explicit VideoPipeline(Shared &shared);
    void run();

private:
    void decodePacket(const Packet &packet, double playSpeed, bool paced);
    void handleDecoded(AVFrame *frame, const Packet &packet);
    /// A picture out of the deinterlacing stage: to the screen, or into the backwards chunk.
    void passOn(DecodedPicture picture);
    /// Decides what a picture means for the seek in progress: false when it is dropped.
    bool placeForSeek(DecodedPicture &picture, std::unique_lock<std::mutex> &lock);
    /// The disc ended before a seek's target decoded: show the nearest picture that did.
    void finishSeekAtEnd(uint64_t generation);
    void emitReverseChunk(const Packet &packet);
    void pushPicture(DecodedPicture picture);
    int64_t ticksOf(const AVFrame *frame, int fps);

    Shared &s;
    VideoDecoder m_decoder;
    uint64_t m_decoderGeneration = 0;
    int64_t m_decodedTicks = NoTimestamp;
    std::vector<DecodedPicture> m_reverseChunk;
    /// Backwards: the frames of the chunk being decoded that are shown; m_keepHigh is
    /// NoTimestamp forwards.
    int64_t m_keepLow = 0;
    int64_t m_keepHigh = NoTimestamp;
    DeinterlaceStage m_deinterlace;
    const DeinterlaceStage::Sink m_passOn;
    /// Time spent in m_passOn, kept out of the decoding time.
    Clock::duration m_passOnTime {};
    /// Smoothed decoding time of one picture, for the forwards key-frames-only fallback.
    double m_decodeSecondsPerFrame = 0.0;
    /// The latest clean picture before a seek's target; stands in for a target that does not
    /// decode cleanly when no clean one after it is nearer.
    DecodedPicture m_beforeTarget;
    /// Some picture before the target came, clean or not: the jump did not start too late.
    bool m_sawBeforeTarget = false;
};

} // namespace stillmark::media::engine
