/*
 * Runs one loop that takes at most one packet per round, publishes the sound clock, then pauses or
 * resumes the sink and decodes. Queue and clock are handled under the shared mutex, decoding and
 * writing outside it, so a slow sink does not hold up the other threads. The packet's generation
 * ties decoder, sink position and clock to one jump.
 */
#include "soundpipeline.h"

#include "../audiodecoder.h"

namespace stillmark::media::engine
{

SoundPipeline::SoundPipeline(Shared &shared, std::shared_ptr<AudioSink> sink)
    : s(shared)
    , m_sink(std::move(sink))
{ }

void SoundPipeline::run()
{
    AudioDecoder decoder;
    uint64_t decoderGeneration = 0;
    bool sinkOpen = false;
    bool sinkPaused = false;
    int sinkRate = 0;
    // Title time of the sound at the sink's position 0.
    int64_t clockBase = NoTimestamp;
    for (;;) {
        AudioPacket packet;
        bool running = false;
        {
            std::unique_lock lock(s.mutex);
            auto audible = [&] { return s.playback.flowing() && s.paced && s.playback.soundWanted(); };
            // Woken by new sound; the timeout notices Pause and Run for the sink.
            s.changed.wait_for(
                lock, std::chrono::milliseconds(50), [&] { return s.quit || (!s.audioPackets.empty() && audible()); });
            if (s.quit)
                break;
            // Other speeds and backwards play are silent, as on a player.
            running = audible();
            if (running && !s.audioPackets.empty()) {
                packet = std::move(s.audioPackets.front());
                s.audioPackets.pop_front();
                // The clamp keeps the unsigned count from wrapping below zero.
                s.audioBytes -= std::min(s.audioBytes, packet.data.size());
            } else {
                // Without a clock (headless) sound has no listener: drop it.
                if (!s.paced || !s.playback.soundWanted()) {
                    // Sound that is merely held up by a pause stays queued for when playback flows
                    // again.
                    s.audioPackets.clear();
                    s.audioBytes = 0;
                }
                packet.data.clear();
            }
            // After a jump the clock stays invalid until a packet of the new generation has set
            // the base. With a base of 180000 ticks and 1.5 seconds played, it reads 180000 +
            // 135000 = 315000.
            if (sinkOpen && running && clockBase != NoTimestamp && decoderGeneration == s.generation) {
                s.audioClockTicks = clockBase + int64_t(m_sink->playedSeconds() * 90000.0);
                s.audioClockAt = Clock::now();
                s.audioClockGeneration = decoderGeneration;
                s.audioClockValid = true;
            } else {
                s.audioClockValid = false;
            }
        }
        // Equal flags mean the sink is in the wrong state: running but paused, or stopped but not
        // paused.
        if (sinkOpen && running == sinkPaused) {
            if (running)
                m_sink->resume();
            else
                m_sink->pause();
            sinkPaused = !running;
        }
        // Checked again without the lock, as a jump may have come since the packet was taken;
        // `generation` is atomic.
        if (packet.data.empty() || packet.generation != s.generation)
            continue;
        // First packet after a jump: decoder and sink drop the old position's sound, and the base
        // is taken anew.
        if (packet.generation != decoderGeneration) {
            decoder.flush();
            decoderGeneration = packet.generation;
            clockBase = NoTimestamp;
            if (sinkOpen)
                m_sink->reset();
        }
        if (clockBase == NoTimestamp)
            clockBase = packet.ticks;
        decoder.decode(
            packet.kind, packet.data.data(), packet.data.size(), [&](const int16_t *samples, int frames, int rate) {
                // The rate is known only once sound is decoded, so the sink opens here. A new rate
                // reopens it and moves the base to this packet's time; a failed open is tried
                // again with the next samples.
                if (!sinkOpen || rate != sinkRate) {
                    if (sinkOpen)
                        m_sink->close();
                    sinkOpen = m_sink->open(rate, 2);
                    sinkRate = rate;
                    sinkPaused = false;
                    clockBase = packet.ticks;
                }
                if (sinkOpen)
                    m_sink->write(samples, frames);
            });
    }
    if (sinkOpen)
        m_sink->close();
}

} // namespace stillmark::media::engine
