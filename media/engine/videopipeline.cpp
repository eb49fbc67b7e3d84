#include "videopipeline.h"

#include <algorithm>

#include "../medialog.h"

namespace stillmark::media::engine
{

namespace
{

/// A backwards chunk keeps at most this many pictures (a navigation unit holds about half a
/// second), so a search that lands far too early cannot exhaust memory.
constexpr size_t ReverseChunkMaxPictures = 64;

} // namespace

VideoPipeline::VideoPipeline(Shared &shared)
    : s(shared)
    , m_decoder(1)
    , m_passOn([this](DecodedPicture picture) {
        const auto from = Clock::now();
        passOn(std::move(picture));
        m_passOnTime += Clock::now() - from;
    })
{ }

void VideoPipeline::run()
{
    for (;;) {
        Packet packet;
        double playSpeed = 1.0;
        bool exactNeeded = false;
        int64_t firstNeeded = NoTimestamp;
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait(
                lock, [&] { return s.quit || (!s.packets.empty() && (s.playback.flowing() || s.playback.cue)); });
            if (s.quit)
                return;
            playSpeed = s.playback.walkingBack ? 0.0 : s.playback.rate;
            const size_t limit = s.playback.flowing() ? QueueLimitBytes : PausedQueueLimitBytes;
            const bool wasFull = s.packetBytes >= limit;
            packet = std::move(s.packets.front());
            s.packets.pop_front();
            s.packetBytes -= std::min(s.packetBytes, packet.data.size());
            // Only a reader waiting for room or for an empty queue needs waking.
            if (wasFull || s.packets.empty())
                s.changed.notify_all();
            // After a call for an earlier start nothing of this generation is of use.
            if (packet.generation != s.generation || s.seek.restartingFor(packet.generation))
                continue;
            // Skipping pictures is for keeping up with the clock, never for an exact frame.
            exactNeeded = !s.paced || s.seek.decodingFor(packet.generation);
            if (s.seek.decodingFor(packet.generation) && s.seek.title() == packet.title)
                firstNeeded = s.seek.target();
        }
        if (exactNeeded)
            playSpeed = 0.0;
        if (packet.keepHigh != NoTimestamp)
            firstNeeded = packet.keepLow;
        // The picture before the first one shown is kept: the deinterlacer reads it, and it
        // stands in when the target itself is damaged.
        const int64_t step = realTicksPerFrame(packet.fps);
        m_decoder.setSkipUnreferencedBefore(
            firstNeeded == NoTimestamp ? NoTimestamp : (firstNeeded - 1) * step - step / 2);
        decodePacket(packet, playSpeed, !exactNeeded);
    }
}

int64_t VideoPipeline::ticksOf(const AVFrame *frame, int fps)
{
    const int64_t step = realTicksPerFrame(fps);
    const int64_t ticks = frame->pts != AV_NOPTS_VALUE ? frame->pts
        : m_decodedTicks != NoTimestamp                ? m_decodedTicks + step
                                                       : 0;
    m_decodedTicks = ticks;
    return ticks;
}

void VideoPipeline::decodePacket(const Packet &packet, double playSpeed, bool mayMeasure)
{
    if (packet.generation != m_decoderGeneration) {
        m_decoder.flush();
        m_decoderGeneration = packet.generation;
        m_decodedTicks = NoTimestamp;
        m_reverseChunk.clear();
        m_beforeTarget = DecodedPicture {};
        m_sawBeforeTarget = false;
        m_deinterlace.reset();
        m_keepHigh = NoTimestamp;
    }
    const bool reverse = packet.keepHigh != NoTimestamp;
    if (packet.kind == Packet::Kind::Video || packet.kind == Packet::Kind::ChunkEnd) {
        m_keepLow = packet.keepLow;
        m_keepHigh = packet.keepHigh;
    }
    // Forwards, intra pictures only once decoding every picture would take most of a core.
    const bool keyOnly = reverse
        ? packet.keyOnly
        : playSpeed * packet.fps * m_decodeSecondsPerFrame > (m_decoder.keyFramesOnly() ? 0.5 : 0.8);
    if (keyOnly != m_decoder.keyFramesOnly())
        m_decoder.setKeyFramesOnly(keyOnly);
    int produced = 0;
    auto onFrame = [&](AVFrame *frame) {
        ++produced;
        handleDecoded(frame, packet);
    };
    switch (packet.kind) {
    case Packet::Kind::Video: {
        const auto from = Clock::now();
        const auto passedOnBefore = m_passOnTime;
        m_decoder.decode(packet.data.data(), packet.data.size(), packet.pts, realTicksPerFrame(packet.fps), onFrame);
        // Key pictures are measured too, so a passing load spike cannot leave fast play on
        // key pictures for good. Deinterlacing is this thread's work too and counts; passing
        // pictures on (which waits for room) does not.
        if (produced > 0 && mayMeasure) {
            const auto work = Clock::now() - from - (m_passOnTime - passedOnBefore);
            const double perFrame = std::chrono::duration<double>(work).count() / produced;
            m_decodeSecondsPerFrame
                = m_decodeSecondsPerFrame == 0.0 ? perFrame : 0.9 * m_decodeSecondsPerFrame + 0.1 * perFrame;
        }
        break;
    }
    case Packet::Kind::ChunkEnd:
        m_decoder.drain(onFrame);
        m_deinterlace.flush(m_passOn);
        emitReverseChunk(packet);
        break;
    case Packet::Kind::Drain:
        m_decoder.drain(onFrame);
        m_deinterlace.flush(m_passOn);
        break;
    case Packet::Kind::End: {
        m_decoder.drain(onFrame);
        m_deinterlace.flush(m_passOn);
        finishSeekAtEnd(packet.generation);
        DecodedPicture end;
        end.generation = packet.generation;
        end.endOfDisc = true;
        pushPicture(std::move(end));
        break;
    }
    }
}

void VideoPipeline::handleDecoded(AVFrame *frame, const Packet &packet)
{
    const int64_t step = realTicksPerFrame(packet.fps);
    DecodedPicture picture;
    picture.generation = packet.generation;
    picture.title = packet.title;
    picture.fps = packet.fps;
    picture.ticks = ticksOf(frame, packet.fps);
    picture.index = (picture.ticks + step / 2) / step;
    picture.segment = packet.segment;
    {
        std::lock_guard lock(s.mutex);
        ++s.statistics.framesDecoded;
        if (packet.generation != s.generation)
            return;
    }
    picture.frame.reset(av_frame_clone(frame));
    if (picture.frame)
        m_deinterlace.push(std::move(picture), s.deinterlace, m_passOn);
}

void VideoPipeline::passOn(DecodedPicture picture)
{
    // Backwards, the pictures of a chunk before the ones to show were only the decoder's and
    // the deinterlacer's context.
    if (m_keepHigh != NoTimestamp) {
        if (picture.index >= m_keepLow && picture.index < m_keepHigh)
            m_reverseChunk.push_back(std::move(picture));
        return;
    }
    {
        std::unique_lock lock(s.mutex);
        if (picture.generation != s.generation || !placeForSeek(picture, lock))
            return;
    }
    pushPicture(std::move(picture));
}

bool VideoPipeline::placeForSeek(DecodedPicture &picture, std::unique_lock<std::mutex> &lock)
{
    // Once the target is on its way to the screen, the pictures after it are ordinary ones.
    if (s.seek.restartingFor(picture.generation))
        return false;
    if (!s.seek.decodingFor(picture.generation))
        return true;
    ExactSeek &seek = s.seek;
    const bool sameTitle = picture.title == seek.title();
    // A picture the decoder had to patch up (a damaged disc) is no answer to an exact seek.
    const bool clean
        = picture.frame && picture.frame->decode_error_flags == 0 && !(picture.frame->flags & AV_FRAME_FLAG_CORRUPT);
    if (sameTitle && picture.index < seek.target()) {
        m_sawBeforeTarget = true;
        if (clean)
            m_beforeTarget = std::move(picture);
        return false;
    }
    if (sameTitle && picture.index > seek.target() && !m_sawBeforeTarget && seek.startEarlier(picture.fps)) {
        // An open group of pictures lost its leading pictures after the jump; the reader
        // starts earlier.
        lock.unlock();
        s.changed.notify_all();
        lock.lock();
        return false;
    }
    if (!(sameTitle && picture.index == seek.target() && clean)) {
        // The nearest clean picture within a second stands in, the earlier one on a tie; with
        // none the seek fails rather than show another place of the title.
        const int64_t reach = picture.fps;
        const bool haveBefore = m_beforeTarget.frame && seek.target() - m_beforeTarget.index <= reach;
        const int64_t limit = haveBefore ? seek.target() - m_beforeTarget.index : reach + 1;
        const int64_t distance = sameTitle ? picture.index - seek.target() : reach + 1;
        if (distance < limit && !clean)
            return false; // a nearer clean picture may still come
        if (distance >= limit || !clean) {
            if (!haveBefore) {
                mediaLog(LogLevel::Warning,
                    "no picture near frame " + std::to_string(seek.target()) + " of title "
                        + std::to_string(seek.title()) + " decoded cleanly");
                seek.cancel();
                m_beforeTarget = DecodedPicture {};
                lock.unlock();
                s.changed.notify_all();
                lock.lock();
                return false;
            }
            picture = std::move(m_beforeTarget);
        }
        mediaLog(LogLevel::Warning,
            "frame " + std::to_string(seek.target()) + " of title " + std::to_string(seek.title())
                + " did not decode cleanly; showing frame " + std::to_string(picture.index));
    }
    picture.isTarget = true;
    seek.targetDecoded();
    m_beforeTarget = DecodedPicture {};
    return true;
}

void VideoPipeline::finishSeekAtEnd(uint64_t generation)
{
    std::unique_lock lock(s.mutex);
    if (!s.seek.decodingFor(generation))
        return;
    if (!m_beforeTarget.frame) {
        s.seek.cancel();
        lock.unlock();
        s.changed.notify_all();
        return;
    }
    mediaLog(LogLevel::Warning,
        "the title ended before frame " + std::to_string(s.seek.target()) + "; showing the last picture that decoded");
    s.seek.targetDecoded();
    DecodedPicture picture = std::move(m_beforeTarget);
    m_beforeTarget = DecodedPicture {};
    picture.isTarget = true;
    lock.unlock();
    pushPicture(std::move(picture));
}

void VideoPipeline::emitReverseChunk(const Packet &packet)
{
    std::sort(m_reverseChunk.begin(), m_reverseChunk.end(),
        [](const DecodedPicture &a, const DecodedPicture &b) { return a.index > b.index; });
    // One picture per frame: a unit read twice must not show its pictures twice.
    m_reverseChunk.erase(std::unique(m_reverseChunk.begin(), m_reverseChunk.end(),
                             [](const DecodedPicture &a, const DecodedPicture &b) { return a.index == b.index; }),
        m_reverseChunk.end());
    if (m_reverseChunk.size() > ReverseChunkMaxPictures) {
        mediaLog(LogLevel::Debug, "backwards chunk too long; its oldest pictures are skipped");
        m_reverseChunk.resize(ReverseChunkMaxPictures);
    }
    mediaLog(LogLevel::Debug,
        "backwards: " + std::to_string(m_reverseChunk.size()) + " pictures decoded for ["
            + std::to_string(packet.keepLow) + ", " + std::to_string(packet.keepHigh) + ")");
    for (auto &picture : m_reverseChunk) {
        if (picture.generation != packet.generation)
            break;
        pushPicture(std::move(picture));
    }
    m_reverseChunk.clear();
    m_decodedTicks = NoTimestamp;
}

void VideoPipeline::pushPicture(DecodedPicture picture)
{
    std::unique_lock lock(s.mutex);
    s.changed.wait(
        lock, [&] { return s.quit || picture.generation != s.generation || s.pictures.size() < PictureQueueLimit; });
    if (s.quit || picture.generation != s.generation)
        return;
    s.pictures.push_back(std::move(picture));
    s.changed.notify_all();
}

} // namespace stillmark::media::engine
