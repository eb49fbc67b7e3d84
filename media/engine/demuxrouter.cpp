// The navigator's data blocks, split into video for the decoder, the selected sound stream for
// the sound thread and the subpicture streams for the overlays.

#include "navigator.h"

#include <algorithm>

#include "../encryption.h"
#include "../psdemuxer.h"

namespace stillmark::media::engine
{

namespace
{
// A protected title scrambles every sound and picture pack; a flipped bit in one header sets
// the mark on one pack only.
constexpr int ScrambledRunForProtection = 8;
} // namespace

int64_t Navigator::toTicks(int64_t pts) const
{
    if (pts == NoTimestamp || m_vobuPts == NoTimestamp)
        return NoTimestamp;
    int64_t offset = pts - m_vobuPts;
    // 33-bit timestamps wrap.
    if (offset > (int64_t(1) << 32))
        offset -= int64_t(1) << 33;
    else if (offset < -(int64_t(1) << 32))
        offset += int64_t(1) << 33;
    return m_vobuFrame * realTicksPerFrame(m_fps) + offset;
}

void Navigator::markScrambled()
{
    {
        std::lock_guard lock(s.mutex);
        if (s.scrambled)
            return;
        s.scrambled = true;
        // A seek waiting for a picture would wait for ever.
        s.seek.cancel();
        s.events.push_back(EventScrambled);
    }
    s.changed.notify_all();
    s.notify();
}

void Navigator::routeBlock(const uint8_t *block, size_t length)
{
    // Data before a pending seek has landed belongs to the old position, and so does data
    // read while backwards play looks for its next unit.
    if ((m_reverse.active && !m_reverse.reading()) || !s.renderVideo || seekWithReader())
        return;
    // Scrambled data decodes to noise: it is never shown, and the disc says why once it is
    // plain that the disc is protected rather than damaged.
    if (packIsScrambled(block, length) && !decryptionLibraryPresent()) {
        if (++m_scrambledRun == ScrambledRunForProtection)
            markScrambled();
        return;
    }
    if (packCarriesMedia(block, length))
        m_scrambledRun = 0;
    std::unique_lock<std::mutex> lock(s.mutex, std::defer_lock);
    demuxPack(block, length, [&](const PesPayload &payload) {
        if (payload.kind == StreamKind::Subpicture) {
            // Every stream is kept, so that choosing another shows its subtitle at once.
            const int stream = payload.stream & 0x1f;
            auto unit = m_spuAssemblers[size_t(stream)].feed(payload.data, payload.size, payload.pts);
            if (!unit)
                return;
            auto sub = decodeSubpicture(unit->first.data(), unit->first.size());
            const int64_t base = toTicks(unit->second);
            if (!sub || base == NoTimestamp)
                return;
            sub->start += base;
            if (sub->end != NoTimestamp)
                sub->end += base;
            if (!lock.owns_lock())
                lock.lock();
            if (m_generation != s.generation)
                return;
            s.subpictures.push_back(TimedSubpicture {
                std::make_shared<const Subpicture>(std::move(*sub)), m_generation, m_segment, stream });
            const auto sameStream = [stream](const TimedSubpicture &entry) { return entry.stream == stream; };
            if (size_t(std::count_if(s.subpictures.begin(), s.subpictures.end(), sameStream)) > SubpictureLimit)
                s.subpictures.erase(std::find_if(s.subpictures.begin(), s.subpictures.end(), sameStream));
            ++s.overlaySerial;
            // A paused screen waits for nothing else: its picture must take the new overlay.
            s.changed.notify_all();
            return;
        }
        if (payload.kind != StreamKind::Video) {
            if (!m_soundRouted || payload.stream != m_audioStream || m_reverse.active)
                return;
            if (!lock.owns_lock())
                lock.lock();
            if (m_generation == s.generation && s.audioBytes < AudioQueueLimitBytes && s.playback.soundWanted()) {
                s.audioBytes += payload.size;
                s.audioPackets.push_back(AudioPacket { payload.kind, m_generation,
                    std::vector<uint8_t>(payload.data, payload.data + payload.size), toTicks(payload.pts) });
                if (s.audioPackets.size() == 1)
                    s.changed.notify_all();
            }
            return;
        }
        Packet packet;
        packet.generation = m_generation;
        packet.data.assign(payload.data, payload.data + payload.size);
        packet.title = m_title;
        packet.fps = m_fps;
        packet.pts = toTicks(payload.pts);
        packet.segment = m_segment;
        if (m_reverse.active) {
            packet.keepLow = m_reverse.knownStart;
            packet.keepHigh = m_reverse.windowHigh;
            packet.keyOnly = m_reverse.keyOnly;
        }
        s.pushPacket(std::move(packet), lock);
    });
}

} // namespace stillmark::media::engine
