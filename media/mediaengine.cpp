#include "mediaengine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

#include <dvdnav/dvdnav.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audiodecoder.h"
#include "dvdlogging.h"
#include "medialog.h"
#include "opticaldrives.h"
#include "psdemuxer.h"
#include "videodecoder.h"

namespace stillmark::media {

namespace {

using Clock = std::chrono::steady_clock;

/// Enough for a few seconds of DVD video; keeps memory bounded while paused.
constexpr size_t QueueLimitBytes = 6u << 20;
constexpr size_t PausedQueueLimitBytes = 1u << 20;
/// libdvdnav can return NOP for ever on a broken disc; Kodi gives up after the same count.
constexpr int NopLimit = 1000;
constexpr int MaxSeekRetries = 8;

struct Packet {
    enum class Kind {
        Video,
        Drain,
        End
    };
    Kind kind = Kind::Video;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
    /// Title timeline in 90 kHz ticks of the stream's real clock (see MediaEngine).
    int64_t pts = NoTimestamp;
    int title = 0;
    int fps = 25;
};

struct Command {
    enum class Kind {
        Start,
        PlayChapter,
        PlayTime
    };
    Kind kind = Kind::Start;
    uint64_t generation = 0;
    int title = 0;
    int chapter = 1;
    int64_t targetFrame = 0;
    int64_t searchFrame = 0;
    int attempt = 0;
};

/// Sound of the selected stream on its way to the audio thread.
struct AudioPacket {
    StreamKind kind = StreamKind::Ac3;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
};

/// About five seconds of AC-3; beyond that sound is dropped rather than holding up the reader.
constexpr size_t AudioQueueLimitBytes = 1u << 20;

/// A decoded picture on its way from the decoding thread to the presenter.
struct DecodedPicture {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame{nullptr, [](AVFrame* f) { av_frame_free(&f); }};
    uint64_t generation = 0;
    int title = 0;
    int fps = 25;
    int64_t ticks = 0;
    int64_t index = 0;
    bool isTarget = false;
    /// No picture: the disc ended after the pictures before it.
    bool endOfDisc = false;
};

/// Decoded pictures waiting for their time; a few keep both cores busy without much memory.
constexpr size_t PictureQueueLimit = 3;

int64_t realTicksPerFrame(int fps)
{
    return fps == 30 ? 3003 : 3600;
}

int64_t nominalTicksPerFrame(int fps)
{
    return 90000 / fps;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void nameThread(std::thread& thread, const char* name)
{
    pthread_setname_np(thread.native_handle(), name);
}

template<typename Function>
void guarded(const char* operation, Function&& function) noexcept
{
    try {
        function();
    } catch (const std::exception& e) {
        mediaLog(LogLevel::Error, std::string(operation) + ": " + e.what());
    } catch (...) {
        mediaLog(LogLevel::Error, std::string(operation) + ": unknown failure");
    }
}

} // namespace

class MediaEngine::Impl {
public:
    ~Impl() { disconnect(); }

    void connect();
    void disconnect();
    bool playAt(Command command);
    std::string property(const std::string& prop, const std::string& subProp) const;

    void readerLoop();
    void videoLoop();
    void presenterLoop();
    void audioLoop();

    // Settings, touched by the controlling thread only.
    std::string inputPath;
    std::atomic<bool> renderVideo{true};
    std::atomic<bool> renderAudio{true};
    bool paced = true;
    std::shared_ptr<AudioSink> audioSink;
    std::function<void()> wakeup;

    // The graph, owned by the controlling thread; the reader thread alone uses `nav`.
    bool graph = false;
    DiscStatus status = DiscStatus::NoGraph;
    std::string resolvedPath;
    std::string errorText;
    std::optional<DiscInfo> info;
    dvdnav_t* nav = nullptr;
    std::thread reader;
    std::thread video;
    std::thread presenter;
    std::thread audio;
    /// The sink of the current graph; null when sound is not rendered.
    std::shared_ptr<AudioSink> activeSink;

    // Shared between the threads, guarded by `mutex`.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    GraphState state = GraphState::Stopped;
    bool quit = false;
    bool started = false;
    std::deque<Command> commands;
    std::deque<Packet> packets;
    size_t packetBytes = 0;
    std::deque<DecodedPicture> pictures;
    std::deque<AudioPacket> audioPackets;
    size_t audioBytes = 0;
    /// Changed under `mutex`; read without it to skip stale packets quickly.
    std::atomic<uint64_t> generation{0};
    Command seek;
    bool seekActive = false;
    bool seekTargetDecoded = false;
    uint64_t seeksRequested = 0;
    uint64_t seeksFinished = 0;
    bool lastSeekShown = false;
    bool cue = false;
    std::shared_ptr<const VideoFrame> current;
    uint64_t serial = 0;
    int nativeWidth = 0;
    int nativeHeight = 0;
    int readerTitle = 0;
    // Where the last accepted jump goes, until its first picture is on screen: the window asks
    // for the new title's length right after commanding it.
    int jumpTitle = 0;
    int64_t jumpFrame = 0;
    std::deque<int> events;
    Statistics statistics;

private:
    void pushPacket(Packet packet, std::unique_lock<std::mutex>& lock);
    void finishSeek(bool shown);
    void postEvent(int event);
    void notify() const
    {
        if (wakeup)
            wakeup();
    }
    void decodePacket(const Packet& packet, VideoDecoder& decoder, uint64_t& decoderGeneration);
    void handleDecoded(AVFrame* frame, const Packet& packet);
    void pushPicture(DecodedPicture picture);
    bool waitForPresentation(const DecodedPicture& picture);
    void present(DecodedPicture& picture);

    /// A frame buffer nobody else holds any more, so playback does not allocate and fault in
    /// 1.6 MB of fresh pages per picture.
    std::shared_ptr<VideoFrame> recycledFrame()
    {
        for (const auto& frame : m_framePool) {
            if (frame.use_count() == 1)
                return frame;
        }
        auto frame = std::make_shared<VideoFrame>();
        if (m_framePool.size() < 4)
            m_framePool.push_back(frame);
        return frame;
    }

    // Video (decoding) thread only.
    int64_t m_decodedTicks = NoTimestamp;

    // Presenter thread only.
    PictureConverter m_converter;
    std::vector<std::shared_ptr<VideoFrame>> m_framePool;
    bool m_anchored = false;
    Clock::time_point m_anchorWall;
    int64_t m_anchorTicks = 0;
    int64_t m_lastTicks = NoTimestamp;
    Clock::time_point m_lastPresented;
};

void MediaEngine::Impl::connect()
{
    disconnect();
    resolvedPath = inputPath;
    if (lowerCase(inputPath) == "default") {
        const auto drives = ListOpticalDrives();
        resolvedPath = drives.empty() ? std::string() : drives.front().root();
    }
    errorText.clear();
    info = ReadDiscInfo(resolvedPath, &errorText);
    if (info && dvdnav_open2(&nav, nullptr, dvdNavLogger(), resolvedPath.c_str()) != DVDNAV_STATUS_OK) {
        errorText = nav ? dvdnav_err_to_string(nav) : "libdvdnav cannot open the disc";
        if (nav)
            dvdnav_close(nav);
        nav = nullptr;
    }
    graph = true;
    quit = false;
    started = false;
    state = GraphState::Stopped;
    if (!info || !nav) {
        status = DiscStatus::NotFound;
        info.reset();
        mediaLog(LogLevel::Warning, "no DVD-Video at '" + resolvedPath + "': " + errorText);
        return;
    }
    status = DiscStatus::Opened;
    dvdnav_set_readahead_flag(nav, 1);
    // Time searches must reach the whole program chain, not only the current chapter.
    dvdnav_set_PGC_positioning_flag(nav, 1);
    dvdnav_menu_language_select(nav, const_cast<char*>("en"));
    dvdnav_audio_language_select(nav, const_cast<char*>("en"));
    dvdnav_spu_language_select(nav, const_cast<char*>("en"));
    reader = std::thread([this] { guarded("reader thread", [this] { readerLoop(); }); });
    nameThread(reader, "sm-dvdreader");
    video = std::thread([this] { guarded("video thread", [this] { videoLoop(); }); });
    nameThread(video, "sm-video");
    presenter = std::thread([this] { guarded("presenter thread", [this] { presenterLoop(); }); });
    nameThread(presenter, "sm-present");
    activeSink = renderAudio ? audioSink : nullptr;
    if (activeSink) {
        audio = std::thread([this] { guarded("audio thread", [this] { audioLoop(); }); });
        nameThread(audio, "sm-audio");
    }
}

void MediaEngine::Impl::disconnect()
{
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    changed.notify_all();
    if (reader.joinable())
        reader.join();
    if (video.joinable())
        video.join();
    if (presenter.joinable())
        presenter.join();
    if (audio.joinable())
        audio.join();
    activeSink.reset();
    if (nav)
        dvdnav_close(nav);
    nav = nullptr;
    std::lock_guard lock(mutex);
    graph = false;
    status = DiscStatus::NoGraph;
    info.reset();
    state = GraphState::Stopped;
    commands.clear();
    packets.clear();
    packetBytes = 0;
    pictures.clear();
    audioPackets.clear();
    audioBytes = 0;
    seekActive = false;
    seeksFinished = seeksRequested;
    lastSeekShown = false;
    cue = false;
    current.reset();
    events.clear();
    readerTitle = 0;
    jumpTitle = 0;
}

bool MediaEngine::Impl::playAt(Command command)
{
    std::unique_lock lock(mutex);
    command.generation = ++generation;
    packets.clear();
    packetBytes = 0;
    pictures.clear();
    audioPackets.clear();
    audioBytes = 0;
    std::erase_if(commands, [](const Command& c) { return c.kind != Command::Kind::Start; });
    commands.push_back(command);
    started = true;
    seekActive = command.kind == Command::Kind::PlayTime;
    seekTargetDecoded = false;
    jumpTitle = command.title;
    jumpFrame = command.kind == Command::Kind::PlayTime
        ? command.targetFrame
        : info->titles[size_t(command.title - 1)].chapterStarts[size_t(command.chapter - 1)];
    seek = command;
    if (seekActive) {
        ++seeksRequested;
    }
    // A paused picture follows a jump, as a paused player shows where it landed.
    cue = state == GraphState::Paused;
    lock.unlock();
    changed.notify_all();
    return true;
}

void MediaEngine::Impl::finishSeek(bool shown)
{
    seekActive = false;
    seeksFinished = seeksRequested;
    lastSeekShown = shown;
}

void MediaEngine::Impl::postEvent(int event)
{
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    changed.notify_all();
    notify();
}

void MediaEngine::Impl::pushPacket(Packet packet, std::unique_lock<std::mutex>& lock)
{
    if (!lock.owns_lock())
        lock.lock();
    if (packet.generation != generation)
        return;
    const bool wasEmpty = packets.empty();
    packetBytes += packet.data.size();
    packets.push_back(std::move(packet));
    // Waking everyone per 2 KB packet costs more than decoding; only an empty queue has waiters.
    if (wasEmpty)
        changed.notify_all();
}

void MediaEngine::Impl::readerLoop()
{
    uint64_t readerGeneration = 0;
    bool running = false;
    bool ended = false;
    int nops = 0;
    int title = 0;
    int fps = 25;
    int64_t vobuFrame = 0;
    int64_t vobuPts = NoTimestamp;
    int audioStream = 0;
    // A time seek in progress: search at the first NAV packet of the title, then check where
    // the search landed before any data goes out.
    std::optional<Command> pendingSeek;
    bool searched = false;
    uint8_t buffer[2048];

    for (;;) {
        std::optional<Command> command;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                // While paused only a little read-ahead is useful (a seek needs one group of
                // pictures); reading more only costs time and memory.
                const size_t limit = state == GraphState::Running ? QueueLimitBytes : PausedQueueLimitBytes;
                return quit || !commands.empty() || (started && running && !ended && packetBytes < limit);
            });
            if (quit)
                return;
            if (!commands.empty()) {
                command = commands.front();
                commands.pop_front();
            }
        }
        if (command) {
            running = true;
            if (command->kind == Command::Kind::Start)
                continue;
            readerGeneration = command->generation;
            ended = false;
            vobuPts = NoTimestamp;
            pendingSeek.reset();
            const int chapter = command->kind == Command::Kind::PlayChapter
                ? command->chapter
                : info->titles[size_t(command->title - 1)].chapterAt(command->searchFrame);
            if (dvdnav_part_play(nav, command->title, chapter) != DVDNAV_STATUS_OK) {
                mediaLog(LogLevel::Warning, std::string("cannot play title: ") + dvdnav_err_to_string(nav));
                std::lock_guard lock(mutex);
                if (command->kind == Command::Kind::PlayTime && command->generation == generation)
                    finishSeek(false);
                continue;
            }
            if (command->kind == Command::Kind::PlayTime) {
                pendingSeek = command;
                searched = false;
            }
            continue;
        }

        uint8_t* block = buffer;
        int event = DVDNAV_NOP;
        int length = 0;
        if (dvdnav_get_next_cache_block(nav, &block, &event, &length) != DVDNAV_STATUS_OK) {
            // A failed read may still hand out a cache block; held, it keeps the cache alive.
            if (block != buffer)
                dvdnav_free_cache_block(nav, block);
            mediaLog(LogLevel::Warning, std::string("reading the disc failed: ") + dvdnav_err_to_string(nav));
            std::unique_lock lock(mutex);
            if (pendingSeek && pendingSeek->generation == generation)
                finishSeek(false);
            pendingSeek.reset();
            pushPacket(Packet{Packet::Kind::End, readerGeneration, {}, NoTimestamp, title, fps}, lock);
            ended = true;
            continue;
        }
        nops = event == DVDNAV_NOP ? nops + 1 : 0;

        switch (event) {
        case DVDNAV_BLOCK_OK:
            // Data before a pending seek has landed belongs to the old position.
            if (!pendingSeek && renderVideo) {
                std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
                demuxPack(block, size_t(length), [&](const PesPayload& payload) {
                    if (payload.kind == StreamKind::Subpicture)
                        return;
                    if (payload.kind != StreamKind::Video) {
                        if (activeSink && payload.stream == audioStream) {
                            if (!lock.owns_lock())
                                lock.lock();
                            if (readerGeneration == generation && audioBytes < AudioQueueLimitBytes) {
                                audioBytes += payload.size;
                                audioPackets.push_back(AudioPacket{payload.kind, readerGeneration,
                                    std::vector<uint8_t>(payload.data, payload.data + payload.size)});
                                if (audioPackets.size() == 1)
                                    changed.notify_all();
                            }
                        }
                        return;
                    }
                    Packet packet;
                    packet.generation = readerGeneration;
                    packet.data.assign(payload.data, payload.data + payload.size);
                    packet.title = title;
                    packet.fps = fps;
                    if (payload.pts != NoTimestamp && vobuPts != NoTimestamp) {
                        int64_t offset = payload.pts - vobuPts;
                        // 33-bit timestamps wrap.
                        if (offset > (int64_t(1) << 32))
                            offset -= int64_t(1) << 33;
                        else if (offset < -(int64_t(1) << 32))
                            offset += int64_t(1) << 33;
                        packet.pts = vobuFrame * realTicksPerFrame(fps) + offset;
                    }
                    pushPacket(std::move(packet), lock);
                });
            }
            break;
        case DVDNAV_NOP:
            if (nops >= NopLimit) {
                mediaLog(LogLevel::Warning, "libdvdnav returned nothing for too long; stopping");
                std::unique_lock lock(mutex);
                pushPacket(Packet{Packet::Kind::End, readerGeneration, {}, NoTimestamp, title, fps}, lock);
                ended = true;
            }
            break;
        case DVDNAV_STILL_FRAME: {
            const int seconds = reinterpret_cast<dvdnav_still_event_t*>(block)->length;
            // The decoder still holds the last pictures; the still must be on screen.
            std::unique_lock lock(mutex);
            pushPacket(Packet{Packet::Kind::Drain, readerGeneration, {}, NoTimestamp, title, fps}, lock);
            auto interrupted = [&] { return quit || !commands.empty(); };
            if (seconds == 255)
                changed.wait(lock, interrupted);
            else
                changed.wait_for(lock, std::chrono::seconds(seconds), interrupted);
            if (!quit && commands.empty())
                dvdnav_still_skip(nav);
            break;
        }
        case DVDNAV_WAIT: {
            // The navigator wants the decoders empty before it goes on (e.g. a cell with
            // commands); let the video thread catch up first.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(2),
                [&] { return quit || !commands.empty() || packets.empty() || state != GraphState::Running; });
            if (!quit && commands.empty())
                dvdnav_wait_skip(nav);
            break;
        }
        case DVDNAV_CELL_CHANGE: {
            int32_t currentTitle = 0;
            int32_t part = 0;
            if (dvdnav_current_title_info(nav, &currentTitle, &part) == DVDNAV_STATUS_OK)
                title = currentTitle;
            std::lock_guard lock(mutex);
            readerTitle = title;
            break;
        }
        case DVDNAV_NAV_PACKET: {
            const pci_t* pci = dvdnav_get_current_nav_pci(nav);
            if (!pci)
                break;
            const int rateBits = pci->pci_gi.e_eltm.frame_u >> 6;
            if (rateBits == 3)
                fps = 30;
            else if (rateBits == 1)
                fps = 25;
            vobuPts = pci->pci_gi.vobu_s_ptm;
            vobuFrame = dvdnav_get_current_time(nav) / nominalTicksPerFrame(fps);
            if (pendingSeek && title == pendingSeek->title) {
                if (!searched) {
                    searched = true;
                    const uint64_t ticks = uint64_t(pendingSeek->searchFrame) * uint64_t(nominalTicksPerFrame(fps));
                    if (dvdnav_time_search(nav, ticks) != DVDNAV_STATUS_OK) {
                        mediaLog(LogLevel::Warning, std::string("time search failed: ") + dvdnav_err_to_string(nav));
                        std::lock_guard lock(mutex);
                        if (pendingSeek->generation == generation)
                            finishSeek(false);
                        pendingSeek.reset();
                    }
                    vobuPts = NoTimestamp;
                } else if (vobuFrame > pendingSeek->targetFrame && pendingSeek->searchFrame > 0
                    && pendingSeek->attempt < MaxSeekRetries) {
                    // The search interpolates by sectors and may land past the target.
                    pendingSeek->searchFrame = std::max<int64_t>(0, pendingSeek->searchFrame - fps);
                    ++pendingSeek->attempt;
                    searched = false;
                    vobuPts = NoTimestamp;
                    const uint64_t ticks = uint64_t(pendingSeek->searchFrame) * uint64_t(nominalTicksPerFrame(fps));
                    searched = dvdnav_time_search(nav, ticks) == DVDNAV_STATUS_OK;
                    if (!searched) {
                        std::lock_guard lock(mutex);
                        if (pendingSeek->generation == generation)
                            finishSeek(false);
                        pendingSeek.reset();
                    }
                } else {
                    std::lock_guard lock(mutex);
                    if (pendingSeek->generation == generation)
                        seek.searchFrame = pendingSeek->searchFrame;
                    pendingSeek.reset();
                }
            }
            break;
        }
        case DVDNAV_STOP: {
            // The disc's own program has finished: the end of the disc.
            std::unique_lock lock(mutex);
            if (pendingSeek && pendingSeek->generation == generation)
                finishSeek(false);
            pendingSeek.reset();
            pushPacket(Packet{Packet::Kind::End, readerGeneration, {}, NoTimestamp, title, fps}, lock);
            ended = true;
            break;
        }
        case DVDNAV_VTS_CHANGE:
            // New title set: the decoder picks up new picture sizes from the stream itself.
            mediaLog(LogLevel::Debug, "title set changed");
            break;
        case DVDNAV_HOP_CHANNEL:
            // A jump inside the navigator; our own jumps have already flushed the pipeline,
            // and the clock re-anchors on the time discontinuity.
            vobuPts = NoTimestamp;
            break;
        case DVDNAV_AUDIO_STREAM_CHANGE: {
            // The disc (or its menu) picked another sound track; -1 means none.
            const int physical = reinterpret_cast<dvdnav_audio_stream_change_event_t*>(block)->physical;
            audioStream = physical >= 0 ? (physical & 0x07) : -1;
            break;
        }
        case DVDNAV_SPU_CLUT_CHANGE:
        case DVDNAV_SPU_STREAM_CHANGE:
        case DVDNAV_HIGHLIGHT:
            // Subpictures are not rendered by this engine; the events need no answer.
            break;
        default:
            break;
        }
        if (block != buffer)
            dvdnav_free_cache_block(nav, block);
    }
}

void MediaEngine::Impl::videoLoop()
{
    VideoDecoder decoder(1);
    uint64_t decoderGeneration = 0;
    for (;;) {
        Packet packet;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                return quit || (!packets.empty() && (state == GraphState::Running || cue));
            });
            if (quit)
                return;
            const bool wasFull = packetBytes >= (state == GraphState::Running ? QueueLimitBytes : PausedQueueLimitBytes);
            packet = std::move(packets.front());
            packets.pop_front();
            packetBytes -= std::min(packetBytes, packet.data.size());
            // Only a reader waiting for room or for an empty queue needs waking.
            if (wasFull || packets.empty())
                changed.notify_all();
            if (packet.generation != generation)
                continue;
        }
        decodePacket(packet, decoder, decoderGeneration);
    }
}

void MediaEngine::Impl::decodePacket(const Packet& packet, VideoDecoder& decoder, uint64_t& decoderGeneration)
{
    if (packet.generation != decoderGeneration) {
        decoder.flush();
        decoderGeneration = packet.generation;
        m_decodedTicks = NoTimestamp;
    }
    auto onFrame = [&](AVFrame* frame) { handleDecoded(frame, packet); };
    switch (packet.kind) {
    case Packet::Kind::Video:
        decoder.decode(packet.data.data(), packet.data.size(), packet.pts, realTicksPerFrame(packet.fps), onFrame);
        break;
    case Packet::Kind::Drain:
        decoder.drain(onFrame);
        break;
    case Packet::Kind::End: {
        decoder.drain(onFrame);
        DecodedPicture end;
        end.generation = packet.generation;
        end.endOfDisc = true;
        pushPicture(std::move(end));
        break;
    }
    }
}

void MediaEngine::Impl::handleDecoded(AVFrame* frame, const Packet& packet)
{
    const int64_t step = realTicksPerFrame(packet.fps);
    const int64_t ticks = frame->pts != AV_NOPTS_VALUE ? frame->pts
        : m_decodedTicks != NoTimestamp                ? m_decodedTicks + step
                                                       : 0;
    m_decodedTicks = ticks;
    DecodedPicture picture;
    picture.generation = packet.generation;
    picture.title = packet.title;
    picture.fps = packet.fps;
    picture.ticks = ticks;
    picture.index = (ticks + step / 2) / step;
    {
        std::unique_lock lock(mutex);
        ++statistics.framesDecoded;
        if (packet.generation != generation)
            return;
        // Once the target is on its way to the screen, the pictures after it are ordinary ones.
        if (seekActive && !seekTargetDecoded && seek.generation == packet.generation) {
            if (picture.index < seek.targetFrame)
                return;
            if (picture.index > seek.targetFrame && seek.searchFrame > 0 && seek.attempt < MaxSeekRetries) {
                // An open GOP lost its leading pictures after the jump: start a second earlier.
                Command retry = seek;
                retry.searchFrame = std::max<int64_t>(0, seek.searchFrame - packet.fps);
                ++retry.attempt;
                retry.generation = ++generation;
                seek = retry;
                packets.clear();
                packetBytes = 0;
                pictures.clear();
                commands.push_back(retry);
                lock.unlock();
                changed.notify_all();
                return;
            }
            picture.isTarget = true;
            seekTargetDecoded = true;
        }
    }
    picture.frame.reset(av_frame_clone(frame));
    if (picture.frame)
        pushPicture(std::move(picture));
}

void MediaEngine::Impl::pushPicture(DecodedPicture picture)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] {
        return quit || picture.generation != generation || pictures.size() < PictureQueueLimit;
    });
    if (quit || picture.generation != generation)
        return;
    pictures.push_back(std::move(picture));
    changed.notify_all();
}

void MediaEngine::Impl::presenterLoop()
{
    for (;;) {
        DecodedPicture picture;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return quit || !pictures.empty(); });
            if (quit)
                return;
            picture = std::move(pictures.front());
            pictures.pop_front();
        }
        changed.notify_all();
        if (picture.generation != generation)
            continue;
        if (picture.endOfDisc) {
            postEvent(EventEndOfDisc);
            continue;
        }
        if (waitForPresentation(picture))
            present(picture);
    }
}

bool MediaEngine::Impl::waitForPresentation(const DecodedPicture& picture)
{
    const int64_t step = realTicksPerFrame(picture.fps);
    if (picture.isTarget) {
        m_anchored = false;
        return true;
    }
    std::unique_lock lock(mutex);
    for (;;) {
        if (quit || picture.generation != generation)
            return false;
        if (cue)
            return true;
        if (state != GraphState::Running) {
            m_anchored = false;
            changed.wait(lock);
            continue;
        }
        if (!paced) {
            // No clock: decoding runs ahead, the newest picture wins, and no screen shows more
            // than about fifty pictures a second.
            const auto due = m_lastPresented + std::chrono::milliseconds(20);
            if (Clock::now() >= due || (!pictures.empty() && pictures.front().endOfDisc))
                return true;
            if (!pictures.empty()) {
                ++statistics.framesDropped;
                return false;
            }
            changed.wait_until(lock, due);
            continue;
        }
        if (m_anchored && m_lastTicks != NoTimestamp
            && (picture.ticks < m_lastTicks - 90000 || picture.ticks > m_lastTicks + 90000))
            m_anchored = false;
        if (!m_anchored)
            return true;
        const auto due = m_anchorWall + std::chrono::microseconds((picture.ticks - m_anchorTicks) * 1000 / 90);
        const auto now = Clock::now();
        if (now >= due) {
            const auto late = now - due;
            if (late > std::chrono::milliseconds(500)) {
                m_anchored = false;
                return true;
            }
            if (late > std::chrono::microseconds(step * 1000 / 90)) {
                ++statistics.framesDropped;
                m_lastTicks = picture.ticks;
                return false;
            }
            return true;
        }
        changed.wait_until(lock, due);
    }
}

void MediaEngine::Impl::present(DecodedPicture& picture)
{
    if (!m_anchored) {
        m_anchored = true;
        m_anchorWall = Clock::now();
        m_anchorTicks = picture.ticks;
    }
    m_lastTicks = picture.ticks;
    m_lastPresented = Clock::now();

    auto shown = recycledFrame();
    if (!m_converter.convert(picture.frame.get(), *shown))
        return;
    picture.frame.reset();
    shown->title = picture.title;
    shown->frameIndex = picture.index;
    shown->framesPerSecond = picture.fps;
    shown->presentationTime = double(picture.index) / picture.fps;
    {
        std::lock_guard lock(mutex);
        if (picture.generation != generation)
            return;
        // A picture that was on its way when Pause came stays off screen: the paused frame is
        // the one the user saw when pausing.
        if (state != GraphState::Running && !cue && !picture.isTarget)
            return;
        if (shown->title == jumpTitle)
            jumpTitle = 0;
        shown->serial = ++serial;
        nativeWidth = shown->width;
        nativeHeight = shown->height;
        current = std::move(shown);
        ++statistics.framesPresented;
        cue = false;
        if (picture.isTarget)
            finishSeek(true);
    }
    changed.notify_all();
    notify();
}

void MediaEngine::Impl::audioLoop()
{
    AudioDecoder decoder;
    uint64_t decoderGeneration = 0;
    bool sinkOpen = false;
    bool sinkPaused = false;
    int sinkRate = 0;
    for (;;) {
        AudioPacket packet;
        bool running = false;
        {
            std::unique_lock lock(mutex);
            // Woken by new sound; the timeout notices Pause and Run for the sink.
            changed.wait_for(lock, std::chrono::milliseconds(50),
                [&] { return quit || (!audioPackets.empty() && state == GraphState::Running && paced); });
            if (quit)
                break;
            running = state == GraphState::Running && paced;
            if (running && !audioPackets.empty()) {
                packet = std::move(audioPackets.front());
                audioPackets.pop_front();
                audioBytes -= std::min(audioBytes, packet.data.size());
            } else {
                // Without a clock (headless) sound has no listener: drop it.
                if (!paced) {
                    audioPackets.clear();
                    audioBytes = 0;
                }
                packet.data.clear();
            }
        }
        if (sinkOpen && running == sinkPaused) {
            if (running)
                activeSink->resume();
            else
                activeSink->pause();
            sinkPaused = !running;
        }
        if (packet.data.empty() || packet.generation != generation)
            continue;
        if (packet.generation != decoderGeneration) {
            decoder.flush();
            decoderGeneration = packet.generation;
            if (sinkOpen)
                activeSink->reset();
        }
        decoder.decode(packet.kind, packet.data.data(), packet.data.size(), [&](const int16_t* samples, int frames, int rate) {
            if (!sinkOpen || rate != sinkRate) {
                if (sinkOpen)
                    activeSink->close();
                sinkOpen = activeSink->open(rate, 2);
                sinkRate = rate;
                sinkPaused = false;
            }
            if (sinkOpen)
                activeSink->write(samples, frames);
        });
    }
    if (sinkOpen)
        activeSink->close();
}

std::string MediaEngine::Impl::property(const std::string& prop, const std::string& subProp) const
{
    if (!graph)
        return {};
    const std::string name = lowerCase(prop);
    static const char* const known[] = {"title", "chapter", "numoftitles", "numofchapters", "time", "totaltitletime"};
    if (std::find(std::begin(known), std::end(known), name) == std::end(known))
        return "Invalid Property";
    if (name == "numofchapters" && subProp.empty())
        return "Invalid Property";
    const std::string zeroTime = "00: 00: 00: 00";
    const bool isTime = name == "time" || name == "totaltitletime";
    if (status != DiscStatus::Opened || !info)
        return isTime ? zeroTime : "0";

    std::shared_ptr<const VideoFrame> frame;
    int title = 0;
    {
        std::lock_guard lock(mutex);
        frame = current;
        title = frame ? frame->title : readerTitle;
        if (jumpTitle != 0) {
            title = jumpTitle;
            if (!frame || frame->title != jumpTitle) {
                auto landing = std::make_shared<VideoFrame>();
                landing->title = jumpTitle;
                landing->frameIndex = jumpFrame;
                landing->framesPerSecond = info->titles[size_t(jumpTitle - 1)].framesPerSecond;
                frame = std::move(landing);
            }
        }
    }
    const TitleInfo* titleInfo = title >= 1 && size_t(title) <= info->titles.size() ? &info->titles[size_t(title - 1)] : nullptr;
    if (name == "title")
        return std::to_string(title);
    if (name == "numoftitles")
        return std::to_string(info->titles.size());
    if (name == "numofchapters") {
        char* end = nullptr;
        const long number = std::strtol(subProp.c_str(), &end, 10);
        const long asked = (end == subProp.c_str() || *end != '\0') ? 1 : number;
        if (asked < 1 || size_t(asked) > info->titles.size())
            return "0";
        return std::to_string(info->titles[size_t(asked - 1)].chapterCount());
    }
    if (name == "chapter")
        return titleInfo && frame ? std::to_string(titleInfo->chapterAt(frame->frameIndex)) : "0";
    if (name == "time")
        return frame && titleInfo ? FormatTimeText(frame->frameIndex, frame->framesPerSecond) : zeroTime;
    return titleInfo ? FormatTimeText(titleInfo->lengthFrames, titleInfo->framesPerSecond) : zeroTime;
}

MediaEngine::MediaEngine()
    : m_impl(std::make_unique<Impl>())
{
}

MediaEngine::~MediaEngine()
{
    guarded("Disconnect", [this] { m_impl->disconnect(); });
}

void MediaEngine::SetDVDInputPath(std::string path)
{
    m_impl->inputPath = std::move(path);
}

std::string MediaEngine::DVDInputPath() const
{
    return m_impl->inputPath;
}

void MediaEngine::SetRenderVideo(bool render)
{
    m_impl->renderVideo = render;
}

bool MediaEngine::RenderVideo() const
{
    return m_impl->renderVideo;
}

void MediaEngine::SetRenderAudio(bool render)
{
    m_impl->renderAudio = render;
}

bool MediaEngine::RenderAudio() const
{
    return m_impl->renderAudio;
}

void MediaEngine::SetAudioSink(std::shared_ptr<AudioSink> sink)
{
    m_impl->audioSink = std::move(sink);
}

void MediaEngine::SetWakeupCallback(std::function<void()> callback)
{
    m_impl->wakeup = std::move(callback);
}

void MediaEngine::Connect()
{
    guarded("Connect", [this] { m_impl->connect(); });
}

bool MediaEngine::GetGraphCreated() const
{
    return m_impl->graph;
}

void MediaEngine::Disconnect()
{
    guarded("Disconnect", [this] { m_impl->disconnect(); });
}

void MediaEngine::Run()
{
    if (!m_impl->graph)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->started) {
            m_impl->started = true;
            m_impl->commands.push_back(Command{});
        }
        m_impl->state = GraphState::Running;
    }
    m_impl->changed.notify_all();
}

void MediaEngine::Pause()
{
    if (!m_impl->graph)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->started) {
            m_impl->started = true;
            m_impl->commands.push_back(Command{});
        }
        if (m_impl->state == GraphState::Stopped || m_impl->seekActive)
            m_impl->cue = true;
        m_impl->state = GraphState::Paused;
    }
    m_impl->changed.notify_all();
}

void MediaEngine::Stop()
{
    if (!m_impl->graph)
        return;
    std::unique_lock lock(m_impl->mutex);
    if (m_impl->state == GraphState::Running && m_impl->status == DiscStatus::Opened) {
        // Stop when ready: let the pipeline hold data first, briefly.
        m_impl->state = GraphState::Paused;
        m_impl->changed.wait_for(lock, std::chrono::milliseconds(200), [this] { return !m_impl->packets.empty(); });
    }
    m_impl->state = GraphState::Stopped;
    m_impl->cue = false;
    lock.unlock();
    m_impl->changed.notify_all();
}

GraphState MediaEngine::State() const
{
    if (!m_impl->graph)
        return GraphState::Stopped;
    std::lock_guard lock(m_impl->mutex);
    return m_impl->state;
}

bool MediaEngine::DVDPlayAt(int title, int chapter)
{
    bool accepted = false;
    guarded("DVDPlayAt", [&] {
        if (!m_impl->graph || !m_impl->info || title < 1 || size_t(title) > m_impl->info->titles.size())
            return;
        if (chapter < 1 || chapter > m_impl->info->titles[size_t(title - 1)].chapterCount())
            return;
        Command command;
        command.kind = Command::Kind::PlayChapter;
        command.title = title;
        command.chapter = chapter;
        accepted = m_impl->playAt(command);
    });
    return accepted;
}

bool MediaEngine::DVDPlayAt(int title, int hours, int minutes, int seconds, int frames)
{
    bool accepted = false;
    guarded("DVDPlayAt", [&] {
        if (!m_impl->graph || !m_impl->info || title < 1 || size_t(title) > m_impl->info->titles.size())
            return;
        for (int field : {hours, minutes, seconds, frames}) {
            if (field < 0 || field > 255)
                return;
        }
        const TitleInfo& titleInfo = m_impl->info->titles[size_t(title - 1)];
        const int64_t frame = ((int64_t(hours) * 60 + minutes) * 60 + seconds) * titleInfo.framesPerSecond + frames;
        if (frame >= titleInfo.lengthFrames)
            return;
        Command command;
        command.kind = Command::Kind::PlayTime;
        command.title = title;
        command.targetFrame = frame;
        command.searchFrame = frame;
        accepted = m_impl->playAt(command);
    });
    return accepted;
}

std::string MediaEngine::DVDGetProperty(const std::string& prop, const std::string& subProp) const
{
    std::string result;
    guarded("DVDGetProperty", [&] { result = m_impl->property(prop, subProp); });
    return result;
}

bool MediaEngine::GetEventCode(int& event)
{
    if (!m_impl->graph)
        return false;
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->events.empty())
        return false;
    event = m_impl->events.front();
    m_impl->events.pop_front();
    return true;
}

void MediaEngine::GetVideoRenderNativeSize(int& width, int& height) const
{
    if (!m_impl->graph)
        return;
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->nativeWidth > 0 && m_impl->nativeHeight > 0) {
        width = m_impl->nativeWidth;
        height = m_impl->nativeHeight;
    }
}

void MediaEngine::GetSample(VideoFrame& dest, bool resample) const
{
    guarded("GetSample", [&] {
        const auto frame = CurrentFrame();
        if (!frame || frame->isEmpty())
            return;
        if (!resample || dest.width <= 0 || dest.height <= 0 || (dest.width == frame->width && dest.height == frame->height)) {
            dest = *frame;
            return;
        }
        VideoFrame scaled = *frame;
        scaled.width = dest.width;
        scaled.height = dest.height;
        scaled.stride = dest.width * 4;
        scaled.pixels.assign(size_t(scaled.stride) * scaled.height, 0);
        for (int y = 0; y < scaled.height; ++y) {
            const int sourceY = int(int64_t(y) * frame->height / scaled.height);
            const uint32_t* source = reinterpret_cast<const uint32_t*>(frame->pixels.data() + size_t(sourceY) * frame->stride);
            uint32_t* target = reinterpret_cast<uint32_t*>(scaled.pixels.data() + size_t(y) * scaled.stride);
            for (int x = 0; x < scaled.width; ++x)
                target[x] = source[int64_t(x) * frame->width / scaled.width];
        }
        dest = std::move(scaled);
    });
}

std::shared_ptr<const VideoFrame> MediaEngine::CurrentFrame() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->current;
}

DiscStatus MediaEngine::DiscOpened() const
{
    return m_impl->graph ? m_impl->status : DiscStatus::NoGraph;
}

std::string MediaEngine::ResolvedInputPath() const
{
    return m_impl->resolvedPath;
}

std::string MediaEngine::LastErrorText() const
{
    return m_impl->errorText;
}

std::optional<DiscInfo> MediaEngine::GetDiscInfo() const
{
    return m_impl->info;
}

void MediaEngine::SetPaced(bool paced)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->paced = paced;
    m_impl->changed.notify_all();
}

bool MediaEngine::WaitForSeek(std::chrono::milliseconds timeout) const
{
    if (!m_impl->graph)
        return false;
    std::unique_lock lock(m_impl->mutex);
    const bool done = m_impl->changed.wait_for(lock, timeout, [this] { return m_impl->seeksFinished == m_impl->seeksRequested; });
    return done && m_impl->lastSeekShown;
}

bool MediaEngine::WaitForEvent(std::chrono::milliseconds timeout) const
{
    if (!m_impl->graph)
        return false;
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [this] { return !m_impl->events.empty(); });
}

MediaEngine::Statistics MediaEngine::GetStatistics() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->statistics;
}

} // namespace stillmark::media
