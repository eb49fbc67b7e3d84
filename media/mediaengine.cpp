#include "mediaengine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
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
#include "spudecoder.h"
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
        End,
        /// Backwards play: every picture of the chunk read before this is decoded; show those
        /// in [keepLow, keepHigh) newest first.
        ChunkEnd
    };
    Kind kind = Kind::Video;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
    /// Title timeline in 90 kHz ticks of the stream's real clock (see MediaEngine).
    int64_t pts = NoTimestamp;
    int title = 0;
    int fps = 25;
    /// Backwards play: the frames of this chunk to show; keepHigh NoTimestamp when playing forwards.
    int64_t keepLow = 0;
    int64_t keepHigh = NoTimestamp;
    /// Decode intra pictures only (fast backwards play).
    bool keyOnly = false;
    /// Counts the navigator's own jumps within a generation (menus, title ends), so overlays
    /// of one program chain never land on pictures of another.
    uint64_t segment = 0;
};

struct Command {
    enum class Kind {
        Start,
        PlayChapter,
        PlayTime,
        Reverse,
        Menu,
        Select,
        Activate
    };
    Kind kind = Kind::Start;
    uint64_t generation = 0;
    int title = 0;
    int chapter = 1;
    int64_t targetFrame = 0;
    int64_t searchFrame = 0;
    int attempt = 0;
    DVDMenu menu = DVDMenu::Root;
    bool keyOnly = false;
    int x = 0;
    int y = 0;
};

/// Backwards play in the reader: where the next chunk of pictures comes from. Each chunk reads
/// from one navigation unit before the pictures it shows, so an open group of pictures still
/// has its reference pictures, and then shows [knownStart, windowHigh).
struct ReverseWalk {
    enum class Phase {
        /// Looking for the unit that holds the frame before windowHigh.
        Locate,
        /// Looking for the unit before knownStart, to read from.
        Lead,
        /// Reading the chunk until a unit at or beyond windowHigh starts.
        Reading
    };
    bool active = false;
    Phase phase = Phase::Locate;
    int title = 0;
    int64_t windowHigh = 0;
    int64_t knownStart = NoTimestamp;
    int64_t target = 0;
    int64_t nextKnown = NoTimestamp;
    int attempt = 0;
    bool needSearch = false;
    bool keyOnly = false;
};

/// Backwards play shows every picture up to this speed and intra pictures only beyond it.
constexpr double ReverseEveryFrameMaxSpeed = 2.0;
/// At speeds above normal nobody sees more than this many pictures a second.
constexpr auto FastPlayMinInterval = std::chrono::milliseconds(15);
/// A reverse chunk keeps at most this many pictures (a navigation unit holds about half a
/// second), so a search that lands far too early cannot exhaust memory.
constexpr size_t ReverseChunkMaxPictures = 64;

DVDMenuID_t navMenu(DVDMenu menu)
{
    switch (menu) {
    case DVDMenu::Title:
        return DVD_MENU_Title;
    case DVDMenu::Root:
        return DVD_MENU_Root;
    case DVDMenu::SubPicture:
        return DVD_MENU_Subpicture;
    case DVDMenu::Audio:
        return DVD_MENU_Audio;
    case DVDMenu::Angle:
        return DVD_MENU_Angle;
    case DVDMenu::Chapter:
        return DVD_MENU_Part;
    }
    return DVD_MENU_Root;
}

/// A decoded subpicture placed on the title timeline of one jump generation.
struct TimedSubpicture {
    std::shared_ptr<const Subpicture> sub;
    uint64_t generation = 0;
    uint64_t segment = 0;
};

constexpr size_t SubpictureLimit = 16;

/// Sound of the selected stream on its way to the audio thread.
struct AudioPacket {
    StreamKind kind = StreamKind::Ac3;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
    /// Title timeline of the packet's first sound, NoTimestamp when it carries no time.
    int64_t ticks = NoTimestamp;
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
    uint64_t segment = 0;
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
    /// The first Run or Pause after Connect starts the disc's first-play program chain.
    /// Call with the mutex held.
    void startOnce();
    /// playAt with `mutex` held.
    void playAtLocked(Command command);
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
    // Direction and speed of play.
    bool forward = true;
    double speed = 1.0;
    uint64_t rateSerial = 0;
    // What is drawn over the video: subpictures of the current generation, the disc's colour
    // table and the selected menu button.
    std::deque<TimedSubpicture> subpictures;
    SubpictureClut clut{};
    ButtonHighlight highlight;
    bool menuShown = false;
    uint64_t overlaySerial = 0;
    // The sound clock as the audio thread last read it from the sink.
    bool audioClockValid = false;
    uint64_t audioClockGeneration = 0;
    int64_t audioClockTicks = 0;
    Clock::time_point audioClockAt;

    /// Under `mutex`: drops everything queued for a new position the navigator jumped to itself.
    uint64_t beginJumpLocked();
    /// True when sound belongs to the current mode (forwards at normal speed); under `mutex`.
    bool soundWantedLocked() const { return forward && speed == 1.0; }

private:
    void pushPacket(Packet packet, std::unique_lock<std::mutex>& lock);
    void finishSeek(bool shown);
    void postEvent(int event);
    void notify() const
    {
        if (wakeup)
            wakeup();
    }
    void decodePacket(const Packet& packet, VideoDecoder& decoder, uint64_t& decoderGeneration, double playSpeed);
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
        // Held at once: the screen's frame, its clean copy, one the window still reads, spares.
        if (m_framePool.size() < 6)
            m_framePool.push_back(frame);
        return frame;
    }

    void publishHighlight();
    void collectReverse(AVFrame* frame, const Packet& packet);
    void emitReverseChunk(const Packet& packet);
    struct Overlay {
        std::shared_ptr<const Subpicture> sub;
        SubpictureClut clut{};
        ButtonHighlight button;
    };
    bool findOverlay(Overlay& overlay, uint64_t pictureGeneration, uint64_t pictureSegment, int64_t ticks);
    void recompositeOverlay();

    // Reader thread only.
    ReverseWalk m_reverse;

    // Video (decoding) thread only.
    int64_t m_decodedTicks = NoTimestamp;
    std::vector<DecodedPicture> m_reverseChunk;
    double m_decodeSecondsPerFrame = 0.0;

    // Presenter thread only.
    PictureConverter m_converter;
    std::vector<std::shared_ptr<VideoFrame>> m_framePool;
    bool m_anchored = false;
    Clock::time_point m_anchorWall;
    int64_t m_anchorTicks = 0;
    int64_t m_lastTicks = NoTimestamp;
    Clock::time_point m_lastPresented;
    uint64_t m_rateSerial = 0;
    uint64_t m_overlaySerial = 0;
    // The last presented picture without its overlay, to redraw a still menu's highlight.
    std::shared_ptr<VideoFrame> m_clean;
    uint64_t m_cleanGeneration = 0;
    int64_t m_cleanTicks = 0;
    uint64_t m_cleanSegment = 0;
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
    forward = true;
    speed = 1.0;
    ++rateSerial;
    subpictures.clear();
    highlight = {};
    menuShown = false;
    audioClockValid = false;
}

void MediaEngine::Impl::startOnce()
{
    if (!started) {
        started = true;
        commands.push_back(Command{});
    }
}

bool MediaEngine::Impl::playAt(Command command)
{
    std::unique_lock lock(mutex);
    playAtLocked(std::move(command));
    lock.unlock();
    changed.notify_all();
    return true;
}

void MediaEngine::Impl::playAtLocked(Command command)
{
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
    subpictures.clear();
    highlight = {};
    menuShown = false;
    ++overlaySerial;
    // A jump plays forwards; the speed stays.
    if (!forward) {
        forward = true;
        ++rateSerial;
    }
    // A paused picture follows a jump, as a paused player shows where it landed.
    cue = state == GraphState::Paused;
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

uint64_t MediaEngine::Impl::beginJumpLocked()
{
    const uint64_t next = ++generation;
    packets.clear();
    packetBytes = 0;
    pictures.clear();
    audioPackets.clear();
    audioBytes = 0;
    subpictures.clear();
    highlight = {};
    menuShown = false;
    ++overlaySerial;
    if (seekActive)
        finishSeek(false);
    jumpTitle = 0;
    // A paused picture follows a jump, as a paused player shows where it landed.
    cue = state == GraphState::Paused;
    changed.notify_all();
    return next;
}

void MediaEngine::Impl::publishHighlight()
{
    ButtonHighlight next;
    bool buttons = false;
    pci_t* pci = dvdnav_get_current_nav_pci(nav);
    if (pci && pci->hli.hl_gi.hli_ss != 0 && pci->hli.hl_gi.btn_ns > 0) {
        buttons = true;
        int32_t button = 0;
        dvdnav_highlight_area_t area{};
        if (dvdnav_get_current_highlight(nav, &button) == DVDNAV_STATUS_OK && button > 0
            && dvdnav_get_highlight_area(pci, button, 0, &area) == DVDNAV_STATUS_OK) {
            next.on = true;
            next.left = int(area.sx);
            next.top = int(area.sy);
            next.right = int(area.ex);
            next.bottom = int(area.ey);
            next.palette = area.palette;
        }
    }
    {
        std::lock_guard lock(mutex);
        if (next == highlight && buttons == menuShown)
            return;
        highlight = next;
        menuShown = buttons;
        ++overlaySerial;
    }
    changed.notify_all();
}

void MediaEngine::Impl::readerLoop()
{
    uint64_t readerGeneration = 0;
    bool running = false;
    bool ended = false;
    bool navActive = false;
    // After the disc's program ends the navigator has no position to search from.
    bool navStopped = false;
    // The navigator holds a still or waits until told to go on; a jump must tell it first.
    bool held = false;
    auto release = [&] {
        if (held)
            dvdnav_still_skip(nav);
        held = false;
    };
    int nops = 0;
    int title = 0;
    int fps = 25;
    int64_t vobuFrame = 0;
    int64_t vobuPts = NoTimestamp;
    int audioStream = 0;
    int spuStream = -1;
    SpuAssembler spuAssembler;
    uint64_t segment = 0;
    std::optional<DVDMenu> deferredMenu;
    // A time seek in progress: search at the first NAV packet of the title, then check where
    // the search landed before any data goes out.
    std::optional<Command> pendingSeek;
    bool searched = false;
    uint8_t buffer[2048];
    ReverseWalk& reverse = m_reverse;

    auto toTicks = [&](int64_t pts) -> int64_t {
        if (pts == NoTimestamp || vobuPts == NoTimestamp)
            return NoTimestamp;
        int64_t offset = pts - vobuPts;
        // 33-bit timestamps wrap.
        if (offset > (int64_t(1) << 32))
            offset -= int64_t(1) << 33;
        else if (offset < -(int64_t(1) << 32))
            offset += int64_t(1) << 33;
        return vobuFrame * realTicksPerFrame(fps) + offset;
    };
    // A packet without data that tells the video thread what to do with what it holds.
    auto control = [&](Packet::Kind kind) {
        Packet packet{kind, readerGeneration, {}, NoTimestamp, title, fps};
        packet.segment = segment;
        return packet;
    };
    auto reverseChunkEnd = [&] {
        Packet packet = control(Packet::Kind::ChunkEnd);
        packet.title = reverse.title;
        packet.keepLow = reverse.knownStart;
        packet.keepHigh = reverse.windowHigh;
        packet.keyOnly = reverse.keyOnly;
        return packet;
    };
    // Adopts a jump the navigator made itself (menu, button): the queued data is stale.
    auto adoptJump = [&] {
        std::lock_guard lock(mutex);
        readerGeneration = beginJumpLocked();
        ended = false;
        pendingSeek.reset();
        reverse.active = false;
        vobuPts = NoTimestamp;
        spuAssembler.reset();
        forward = true;
        ++rateSerial;
    };
    auto runMenu = [&](DVDMenu menu) {
        release();
        if (dvdnav_menu_call(nav, navMenu(menu)) != DVDNAV_STATUS_OK) {
            mediaLog(LogLevel::Info, std::string("the disc offers no such menu now: ") + dvdnav_err_to_string(nav));
            return;
        }
        adoptJump();
    };
    // Starts a time search for the reverse walk: in the title, or after entering it.
    auto reverseSearch = [&](int64_t frame) {
        reverse.target = std::max<int64_t>(0, frame);
        mediaLog(LogLevel::Debug, "backwards: search frame " + std::to_string(reverse.target));
        vobuPts = NoTimestamp;
        release();
        if (title == reverse.title && navActive && !navStopped) {
            const uint64_t ticks = uint64_t(reverse.target) * uint64_t(nominalTicksPerFrame(fps));
            reverse.needSearch = dvdnav_time_search(nav, ticks) != DVDNAV_STATUS_OK;
            if (!reverse.needSearch)
                return;
        }
        const int chapter = info->titles[size_t(reverse.title - 1)].chapterAt(reverse.target);
        if (dvdnav_part_play(nav, reverse.title, chapter) != DVDNAV_STATUS_OK) {
            mediaLog(LogLevel::Warning, std::string("backwards play cannot enter the title: ") + dvdnav_err_to_string(nav));
            reverse.active = false;
            ended = true;
            return;
        }
        reverse.needSearch = true;
    };
    auto endReverseChunk = [&](std::unique_lock<std::mutex>& lock) {
        pushPacket(reverseChunkEnd(), lock);
        mediaLog(LogLevel::Debug, "backwards: chunk " + std::to_string(reverse.knownStart) + " to " + std::to_string(reverse.windowHigh));
        lock.unlock();
        reverse.windowHigh = reverse.knownStart;
        reverse.knownStart = reverse.nextKnown;
        reverse.attempt = 0;
        if (reverse.windowHigh <= 0) {
            // The title's first picture is on its way: backwards play holds there.
            reverse.active = false;
            ended = true;
            return;
        }
        if (reverse.keyOnly || reverse.knownStart == NoTimestamp) {
            reverse.phase = ReverseWalk::Phase::Locate;
            reverseSearch(reverse.windowHigh - 1);
        } else {
            reverse.phase = ReverseWalk::Phase::Lead;
            reverseSearch(reverse.knownStart - 1);
        }
    };
    // Where a reverse search landed (a unit starting at `landed`); decides the next step.
    auto reverseLanded = [&](int64_t landed) {
        mediaLog(LogLevel::Debug, "backwards: landed at frame " + std::to_string(landed));
        const bool pastTarget = landed > reverse.target
            || (reverse.phase == ReverseWalk::Phase::Lead && landed >= reverse.knownStart);
        if (pastTarget && reverse.target > 0) {
            if (reverse.attempt < MaxSeekRetries) {
                // The search interpolates by sectors and may land past its target; small steps
                // back keep fast backwards play from skipping whole units.
                ++reverse.attempt;
                reverseSearch(reverse.target - std::max(1, fps / 5) * reverse.attempt);
                return;
            }
            mediaLog(LogLevel::Warning, "backwards play finds no earlier pictures");
            reverse.active = false;
            ended = true;
            return;
        }
        reverse.attempt = 0;
        if (reverse.phase == ReverseWalk::Phase::Locate) {
            reverse.knownStart = landed;
            if (reverse.keyOnly || landed == 0) {
                // Intra pictures need nothing before them; the title's first unit has nothing.
                reverse.nextKnown = NoTimestamp;
                reverse.phase = ReverseWalk::Phase::Reading;
                return;
            }
            reverse.phase = ReverseWalk::Phase::Lead;
            reverseSearch(reverse.knownStart - 1);
            return;
        }
        reverse.nextKnown = landed;
        reverse.phase = ReverseWalk::Phase::Reading;
    };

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
            switch (command->kind) {
            case Command::Kind::Start:
                continue;
            case Command::Kind::Menu:
                // The navigator has no program chain before its first block.
                if (navActive)
                    runMenu(command->menu);
                else
                    deferredMenu = command->menu;
                continue;
            case Command::Kind::Select:
                if (pci_t* pci = dvdnav_get_current_nav_pci(nav); pci && navActive) {
                    if (dvdnav_mouse_select(nav, pci, command->x, command->y) == DVDNAV_STATUS_OK)
                        publishHighlight();
                }
                continue;
            case Command::Kind::Activate:
                if (pci_t* pci = dvdnav_get_current_nav_pci(nav); pci && navActive && pci->hli.hl_gi.hli_ss != 0) {
                    if (dvdnav_button_activate(nav, pci) == DVDNAV_STATUS_OK)
                        adoptJump();
                }
                continue;
            case Command::Kind::Reverse:
                readerGeneration = command->generation;
                ended = false;
                pendingSeek.reset();
                spuAssembler.reset();
                reverse = ReverseWalk{};
                reverse.active = true;
                reverse.title = command->title;
                reverse.windowHigh = command->targetFrame;
                reverse.keyOnly = command->keyOnly;
                if (reverse.windowHigh <= 0) {
                    reverse.active = false;
                    ended = true;
                    continue;
                }
                reverseSearch(reverse.windowHigh - 1);
                continue;
            case Command::Kind::PlayChapter:
            case Command::Kind::PlayTime:
                break;
            }
            readerGeneration = command->generation;
            ended = false;
            vobuPts = NoTimestamp;
            pendingSeek.reset();
            reverse.active = false;
            spuAssembler.reset();
            const int chapter = command->kind == Command::Kind::PlayChapter
                ? command->chapter
                : info->titles[size_t(command->title - 1)].chapterAt(command->searchFrame);
            release();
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
            if (reverse.active && reverse.phase == ReverseWalk::Phase::Reading)
                pushPacket(reverseChunkEnd(), lock);
            reverse.active = false;
            pushPacket(control(Packet::Kind::End), lock);
            ended = true;
            continue;
        }
        nops = event == DVDNAV_NOP ? nops + 1 : 0;
        if (event != DVDNAV_STILL_FRAME && event != DVDNAV_WAIT)
            held = false;
        const bool reverseReading = reverse.active && reverse.phase == ReverseWalk::Phase::Reading;

        switch (event) {
        case DVDNAV_BLOCK_OK:
            // Data before a pending seek has landed belongs to the old position.
            if (!pendingSeek && (!reverse.active || reverseReading) && renderVideo) {
                std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
                demuxPack(block, size_t(length), [&](const PesPayload& payload) {
                    if (payload.kind == StreamKind::Subpicture) {
                        if (spuStream < 0 || payload.stream != (spuStream & 0x1f))
                            return;
                        auto unit = spuAssembler.feed(payload.data, payload.size, payload.pts);
                        if (!unit)
                            return;
                        auto sub = decodeSubpicture(unit->first.data(), unit->first.size());
                        const int64_t base = toTicks(unit->second);
                        // Bit 7: the user switched subtitles off; only forced ones show.
                        if (!sub || base == NoTimestamp || ((spuStream & 0x80) && !sub->forced))
                            return;
                        sub->start += base;
                        if (sub->end != NoTimestamp)
                            sub->end += base;
                        if (!lock.owns_lock())
                            lock.lock();
                        if (readerGeneration != generation)
                            return;
                        subpictures.push_back(TimedSubpicture{std::make_shared<const Subpicture>(std::move(*sub)), readerGeneration, segment});
                        while (subpictures.size() > SubpictureLimit)
                            subpictures.pop_front();
                        ++overlaySerial;
                        return;
                    }
                    if (payload.kind != StreamKind::Video) {
                        if (activeSink && payload.stream == audioStream && !reverse.active) {
                            if (!lock.owns_lock())
                                lock.lock();
                            if (readerGeneration == generation && audioBytes < AudioQueueLimitBytes && soundWantedLocked()) {
                                audioBytes += payload.size;
                                audioPackets.push_back(AudioPacket{payload.kind, readerGeneration,
                                    std::vector<uint8_t>(payload.data, payload.data + payload.size), toTicks(payload.pts)});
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
                    packet.pts = toTicks(payload.pts);
                    packet.segment = segment;
                    if (reverse.active) {
                        packet.keepLow = reverse.knownStart;
                        packet.keepHigh = reverse.windowHigh;
                        packet.keyOnly = reverse.keyOnly;
                    }
                    pushPacket(std::move(packet), lock);
                });
            }
            break;
        case DVDNAV_NOP:
            if (nops >= NopLimit) {
                mediaLog(LogLevel::Warning, "libdvdnav returned nothing for too long; stopping");
                std::unique_lock lock(mutex);
                pushPacket(control(Packet::Kind::End), lock);
                ended = true;
            }
            break;
        case DVDNAV_STILL_FRAME: {
            const int seconds = reinterpret_cast<dvdnav_still_event_t*>(block)->length;
            mediaLog(LogLevel::Debug, "still frame: " + std::to_string(seconds) + " s");
            std::unique_lock lock(mutex);
            if (reverse.active) {
                // Backwards play passes stills by; the chunk ends with the cell.
                if (reverseReading)
                    endReverseChunk(lock);
                dvdnav_still_skip(nav);
                break;
            }
            // The decoder still holds the last pictures; the still must be on screen.
            pushPacket(control(Packet::Kind::Drain), lock);
            auto interrupted = [&] { return quit || !commands.empty(); };
            if (seconds == 255) {
                changed.wait(lock, interrupted);
            } else {
                // A timed still counts only while playing, as on a player.
                auto left = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds));
                while (left > Clock::duration::zero() && !interrupted()) {
                    const auto from = Clock::now();
                    changed.wait_for(lock, std::min<Clock::duration>(left, std::chrono::milliseconds(100)), interrupted);
                    if (state == GraphState::Running)
                        left -= Clock::now() - from;
                }
            }
            held = quit || !commands.empty();
            if (!held)
                dvdnav_still_skip(nav);
            break;
        }
        case DVDNAV_WAIT: {
            if (reverse.active) {
                dvdnav_wait_skip(nav);
                break;
            }
            // The navigator wants the decoders empty before it goes on (e.g. a cell with
            // commands); let the video thread catch up first.
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(2),
                [&] { return quit || !commands.empty() || packets.empty() || state != GraphState::Running; });
            held = quit || !commands.empty();
            if (!held)
                dvdnav_wait_skip(nav);
            break;
        }
        case DVDNAV_CELL_CHANGE: {
            int32_t currentTitle = 0;
            int32_t part = 0;
            if (dvdnav_current_title_info(nav, &currentTitle, &part) == DVDNAV_STATUS_OK) {
                if (currentTitle != title)
                    ++segment;
                title = currentTitle;
            }
            navActive = true;
            navStopped = false;
            mediaLog(LogLevel::Debug, "cell change: title " + std::to_string(title));
            {
                std::unique_lock lock(mutex);
                readerTitle = title;
                if (reverseReading && title != reverse.title)
                    endReverseChunk(lock);
            }
            if (deferredMenu) {
                const DVDMenu menu = *deferredMenu;
                deferredMenu.reset();
                runMenu(menu);
            }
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
            spuStream = dvdnav_get_active_spu_stream(nav);
            publishHighlight();
            if (reverse.active) {
                if (title != reverse.title)
                    break;
                if (reverse.needSearch) {
                    reverseSearch(reverse.target);
                } else if (reverse.phase == ReverseWalk::Phase::Reading) {
                    // Key frames need only the unit that starts the window.
                    if (vobuFrame >= reverse.windowHigh || (reverse.keyOnly && vobuFrame > reverse.knownStart)) {
                        std::unique_lock lock(mutex);
                        endReverseChunk(lock);
                    }
                } else {
                    reverseLanded(vobuFrame);
                }
                break;
            }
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
            navStopped = true;
            std::unique_lock lock(mutex);
            if (reverseReading) {
                // The title's last unit ends here; backwards play goes on before it.
                endReverseChunk(lock);
                break;
            }
            if (pendingSeek && pendingSeek->generation == generation)
                finishSeek(false);
            pendingSeek.reset();
            reverse.active = false;
            pushPacket(control(Packet::Kind::End), lock);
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
            spuAssembler.reset();
            // Backwards play hops all the time within one title and keeps its subtitles.
            if (!reverse.active)
                ++segment;
            break;
        case DVDNAV_AUDIO_STREAM_CHANGE: {
            // The disc (or its menu) picked another sound track; -1 means none.
            const int physical = reinterpret_cast<dvdnav_audio_stream_change_event_t*>(block)->physical;
            audioStream = physical >= 0 ? (physical & 0x07) : -1;
            break;
        }
        case DVDNAV_SPU_CLUT_CHANGE: {
            SubpictureClut next{};
            std::memcpy(next.data(), block, sizeof(uint32_t) * next.size());
            {
                std::lock_guard lock(mutex);
                clut = next;
                ++overlaySerial;
            }
            changed.notify_all();
            break;
        }
        case DVDNAV_SPU_STREAM_CHANGE:
            // The event's own stream fields are unreliable; ask the navigator.
            spuStream = dvdnav_get_active_spu_stream(nav);
            spuAssembler.reset();
            break;
        case DVDNAV_HIGHLIGHT:
            publishHighlight();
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
        double playSpeed = 1.0;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] {
                return quit || (!packets.empty() && (state == GraphState::Running || cue));
            });
            playSpeed = forward ? speed : 0.0;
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
        decodePacket(packet, decoder, decoderGeneration, playSpeed);
    }
}

void MediaEngine::Impl::decodePacket(const Packet& packet, VideoDecoder& decoder, uint64_t& decoderGeneration, double playSpeed)
{
    if (packet.generation != decoderGeneration) {
        decoder.flush();
        decoderGeneration = packet.generation;
        m_decodedTicks = NoTimestamp;
        m_reverseChunk.clear();
    }
    const bool reverse = packet.keepHigh != NoTimestamp;
    // Forwards, intra pictures only once decoding every picture would take most of a core.
    const bool keyOnly = reverse ? packet.keyOnly
                                 : playSpeed * packet.fps * m_decodeSecondsPerFrame > (decoder.keyFramesOnly() ? 0.5 : 0.8);
    if (keyOnly != decoder.keyFramesOnly())
        decoder.setKeyFramesOnly(keyOnly);
    int produced = 0;
    Clock::duration handling{};
    auto onFrame = [&](AVFrame* frame) {
        const auto from = Clock::now();
        ++produced;
        if (reverse)
            collectReverse(frame, packet);
        else
            handleDecoded(frame, packet);
        handling += Clock::now() - from;
    };
    switch (packet.kind) {
    case Packet::Kind::Video: {
        const auto from = Clock::now();
        decoder.decode(packet.data.data(), packet.data.size(), packet.pts, realTicksPerFrame(packet.fps), onFrame);
        if (produced > 0 && !keyOnly) {
            const double perFrame = std::chrono::duration<double>(Clock::now() - from - handling).count() / produced;
            m_decodeSecondsPerFrame = m_decodeSecondsPerFrame == 0.0 ? perFrame : 0.9 * m_decodeSecondsPerFrame + 0.1 * perFrame;
        }
        break;
    }
    case Packet::Kind::ChunkEnd:
        decoder.drain(onFrame);
        emitReverseChunk(packet);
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
    picture.segment = packet.segment;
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

void MediaEngine::Impl::collectReverse(AVFrame* frame, const Packet& packet)
{
    const int64_t step = realTicksPerFrame(packet.fps);
    const int64_t ticks = frame->pts != AV_NOPTS_VALUE ? frame->pts
        : m_decodedTicks != NoTimestamp                ? m_decodedTicks + step
                                                       : 0;
    m_decodedTicks = ticks;
    const int64_t index = (ticks + step / 2) / step;
    {
        std::lock_guard lock(mutex);
        ++statistics.framesDecoded;
    }
    if (index < packet.keepLow || index >= packet.keepHigh)
        return;
    DecodedPicture picture;
    picture.generation = packet.generation;
    picture.title = packet.title;
    picture.fps = packet.fps;
    picture.ticks = ticks;
    picture.index = index;
    picture.segment = packet.segment;
    picture.frame.reset(av_frame_clone(frame));
    if (picture.frame)
        m_reverseChunk.push_back(std::move(picture));
}

void MediaEngine::Impl::emitReverseChunk(const Packet& packet)
{
    std::sort(m_reverseChunk.begin(), m_reverseChunk.end(), [](const DecodedPicture& a, const DecodedPicture& b) { return a.index > b.index; });
    // One picture per frame: a unit read twice must not show its pictures twice.
    m_reverseChunk.erase(std::unique(m_reverseChunk.begin(), m_reverseChunk.end(),
                             [](const DecodedPicture& a, const DecodedPicture& b) { return a.index == b.index; }),
        m_reverseChunk.end());
    if (m_reverseChunk.size() > ReverseChunkMaxPictures) {
        mediaLog(LogLevel::Debug, "backwards chunk too long; its oldest pictures are skipped");
        m_reverseChunk.resize(ReverseChunkMaxPictures);
    }
    for (auto& picture : m_reverseChunk) {
        if (picture.generation != packet.generation)
            break;
        pushPicture(std::move(picture));
    }
    m_reverseChunk.clear();
    m_decodedTicks = NoTimestamp;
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
        bool redraw = false;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return quit || !pictures.empty() || overlaySerial != m_overlaySerial; });
            if (quit)
                return;
            if (pictures.empty()) {
                m_overlaySerial = overlaySerial;
                redraw = true;
            } else {
                picture = std::move(pictures.front());
                pictures.pop_front();
            }
        }
        if (redraw) {
            recompositeOverlay();
            continue;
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
    using std::chrono::microseconds;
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
        if (m_rateSerial != rateSerial) {
            m_rateSerial = rateSerial;
            m_anchored = false;
        }
        const double rate = speed > 0.0 ? speed : 1.0;
        const int64_t direction = forward ? 1 : -1;
        const auto jumpLimit = int64_t(90000 * std::max(1.0, rate));
        if (m_anchored && m_lastTicks != NoTimestamp
            && (picture.ticks < m_lastTicks - jumpLimit || picture.ticks > m_lastTicks + jumpLimit))
            m_anchored = false;
        if (!m_anchored)
            return true;
        auto now = Clock::now();
        if (forward && speed == 1.0 && audioClockValid && audioClockGeneration == picture.generation
            && now - audioClockAt < std::chrono::milliseconds(250)) {
            // Pictures follow the sound the listener hears: the wall clock anchor is pulled
            // gently towards the sink's clock, so its coarse steps do not jolt the pictures.
            const int64_t soundTicks = audioClockTicks + std::chrono::duration_cast<microseconds>(now - audioClockAt).count() * 9 / 100;
            const int64_t wallTicks = m_anchorTicks + std::chrono::duration_cast<microseconds>(now - m_anchorWall).count() * 9 / 100;
            const int64_t drift = wallTicks - soundTicks;
            if (drift > -45000 && drift < 45000)
                m_anchorWall += microseconds(drift * 100 / 9 / 8);
        }
        const int64_t elapsedTicks = (picture.ticks - m_anchorTicks) * direction;
        const auto due = m_anchorWall + microseconds(int64_t(double(elapsedTicks) * 100.0 / 9.0 / rate));
        if (now >= due) {
            const auto late = now - due;
            if (late > std::chrono::milliseconds(500)) {
                m_anchored = false;
                return true;
            }
            const Clock::duration frameTime = microseconds(int64_t(double(step) * 100.0 / 9.0 / rate));
            const bool fast = rate > 1.0;
            if (late > (fast ? std::max(frameTime, Clock::duration(FastPlayMinInterval)) : frameTime)
                || (fast && now - m_lastPresented < FastPlayMinInterval && !pictures.empty())) {
                ++statistics.framesDropped;
                m_lastTicks = picture.ticks;
                return false;
            }
            return true;
        }
        changed.wait_until(lock, std::min(due, now + std::chrono::milliseconds(50)));
    }
}

bool MediaEngine::Impl::findOverlay(Overlay& overlay, uint64_t pictureGeneration, uint64_t pictureSegment, int64_t ticks)
{
    std::lock_guard lock(mutex);
    overlay.sub.reset();
    for (const auto& entry : subpictures) {
        if (entry.generation == pictureGeneration && entry.segment == pictureSegment && entry.sub->covers(ticks) && (!overlay.sub || entry.sub->start >= overlay.sub->start))
            overlay.sub = entry.sub;
    }
    if (!overlay.sub)
        return false;
    overlay.clut = clut;
    overlay.button = menuShown ? highlight : ButtonHighlight{};
    return true;
}

void MediaEngine::Impl::recompositeOverlay()
{
    if (!m_clean)
        return;
    {
        std::lock_guard lock(mutex);
        if (m_cleanGeneration != generation || !current || current->title != m_clean->title
            || current->frameIndex != m_clean->frameIndex)
            return;
    }
    Overlay overlay;
    if (!findOverlay(overlay, m_cleanGeneration, m_cleanSegment, m_cleanTicks))
        return;
    auto shown = recycledFrame();
    *shown = *m_clean;
    compositeSubpicture(*shown, *overlay.sub, overlay.clut, overlay.button);
    {
        std::lock_guard lock(mutex);
        if (m_cleanGeneration != generation)
            return;
        shown->serial = ++serial;
        current = std::move(shown);
    }
    changed.notify_all();
    notify();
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

    auto clean = recycledFrame();
    if (!m_converter.convert(picture.frame.get(), *clean))
        return;
    picture.frame.reset();
    clean->title = picture.title;
    clean->frameIndex = picture.index;
    clean->framesPerSecond = picture.fps;
    clean->presentationTime = double(picture.index) / picture.fps;
    m_clean = clean;
    m_cleanGeneration = picture.generation;
    m_cleanTicks = picture.ticks;
    m_cleanSegment = picture.segment;
    std::shared_ptr<VideoFrame> shown = clean;
    {
        std::lock_guard lock(mutex);
        m_overlaySerial = overlaySerial;
    }
    if (Overlay overlay; findOverlay(overlay, picture.generation, picture.segment, picture.ticks)) {
        shown = recycledFrame();
        *shown = *clean;
        compositeSubpicture(*shown, *overlay.sub, overlay.clut, overlay.button);
    }
    {
        std::lock_guard lock(mutex);
        if (picture.generation != generation)
            return;
        // A picture that was on its way when Pause came stays off screen: the paused frame is
        // the one the user saw when pausing.
        if (state != GraphState::Running && !cue && !picture.isTarget)
            return;
        // Pictures of older generations never get here: this one is the jump's own.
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
    // Title time of the sound at the sink's position 0.
    int64_t clockBase = NoTimestamp;
    for (;;) {
        AudioPacket packet;
        bool running = false;
        {
            std::unique_lock lock(mutex);
            // Woken by new sound; the timeout notices Pause and Run for the sink.
            changed.wait_for(lock, std::chrono::milliseconds(50),
                [&] { return quit || (!audioPackets.empty() && state == GraphState::Running && paced && soundWantedLocked()); });
            if (quit)
                break;
            // Other speeds and backwards play are silent, as on a player.
            running = state == GraphState::Running && paced && soundWantedLocked();
            if (running && !audioPackets.empty()) {
                packet = std::move(audioPackets.front());
                audioPackets.pop_front();
                audioBytes -= std::min(audioBytes, packet.data.size());
            } else {
                // Without a clock (headless) sound has no listener: drop it.
                if (!paced || !soundWantedLocked()) {
                    audioPackets.clear();
                    audioBytes = 0;
                }
                packet.data.clear();
            }
            if (sinkOpen && running && clockBase != NoTimestamp && decoderGeneration == generation) {
                audioClockTicks = clockBase + int64_t(activeSink->playedSeconds() * 90000.0);
                audioClockAt = Clock::now();
                audioClockGeneration = decoderGeneration;
                audioClockValid = true;
            } else {
                audioClockValid = false;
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
            clockBase = NoTimestamp;
            if (sinkOpen)
                activeSink->reset();
        }
        if (clockBase == NoTimestamp)
            clockBase = packet.ticks;
        decoder.decode(packet.kind, packet.data.data(), packet.data.size(), [&](const int16_t* samples, int frames, int rate) {
            if (!sinkOpen || rate != sinkRate) {
                if (sinkOpen)
                    activeSink->close();
                sinkOpen = activeSink->open(rate, 2);
                sinkRate = rate;
                sinkPaused = false;
                clockBase = packet.ticks;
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
            auto landing = std::make_shared<VideoFrame>();
            landing->title = jumpTitle;
            landing->frameIndex = jumpFrame;
            landing->framesPerSecond = info->titles[size_t(jumpTitle - 1)].framesPerSecond;
            frame = std::move(landing);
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
        m_impl->startOnce();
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
        m_impl->startOnce();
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

void MediaEngine::DVDPlayAdvanced(bool playForward, double speed)
{
    guarded("DVDPlayAdvanced", [&] {
        Impl& d = *m_impl;
        if (!d.graph || !d.info || !std::isfinite(speed) || speed < 0.0)
            return;
        std::unique_lock lock(d.mutex);
        if (!d.started) {
            d.started = true;
            d.commands.push_back(Command{});
        }
        if (speed == 0.0) {
            // Speed 0 holds the picture; Run or another speed goes on from there.
            if (d.state == GraphState::Stopped)
                d.cue = true;
            d.state = GraphState::Paused;
            lock.unlock();
            d.changed.notify_all();
            return;
        }
        const bool hadSound = d.soundWantedLocked();
        const bool wasForward = d.forward;
        const auto frame = d.current;
        const bool inTitle = frame && frame->title >= 1 && size_t(frame->title) <= d.info->titles.size();
        d.speed = speed;
        d.forward = playForward || !inTitle;
        ++d.rateSerial;
        d.state = GraphState::Running;
        if (!d.forward && inTitle) {
            // Backwards play starts before the picture on screen and walks back unit by unit.
            Command command;
            command.kind = Command::Kind::Reverse;
            command.title = frame->title;
            command.targetFrame = frame->frameIndex;
            command.keyOnly = speed > ReverseEveryFrameMaxSpeed;
            command.generation = d.beginJumpLocked();
            d.cue = false;
            std::erase_if(d.commands, [](const Command& c) { return c.kind != Command::Kind::Start; });
            d.commands.push_back(command);
            lock.unlock();
            d.changed.notify_all();
            return;
        }
        // The read-ahead (and its sound) belongs to the old mode: go on from the frame after
        // the one on screen, exactly.
        const bool soundChanged = hadSound != (d.forward && speed == 1.0);
        if (inTitle && (!wasForward || soundChanged)) {
            const TitleInfo& titleInfo = d.info->titles[size_t(frame->title - 1)];
            Command command;
            command.title = frame->title;
            if (frame->frameIndex + 1 < titleInfo.lengthFrames) {
                command.kind = Command::Kind::PlayTime;
                command.targetFrame = frame->frameIndex + 1;
                command.searchFrame = command.targetFrame;
                d.playAtLocked(command);
            } else {
                // Nothing follows the title's last frame: stop walking backwards and hold it.
                command.kind = Command::Kind::Reverse;
                command.targetFrame = 0;
                command.generation = d.beginJumpLocked();
                d.commands.push_back(command);
            }
        }
        lock.unlock();
        d.changed.notify_all();
    });
}

bool MediaEngine::PlayForward() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->forward;
}

double MediaEngine::PlaySpeed() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->speed;
}

void MediaEngine::DVDShowMenu(DVDMenu menu)
{
    guarded("DVDShowMenu", [&] {
        Impl& d = *m_impl;
        const int number = int(menu);
        if (!d.graph || !d.info || number < int(DVDMenu::Title) || number > int(DVDMenu::Chapter))
            return;
        {
            std::lock_guard lock(d.mutex);
            if (!d.started) {
                d.started = true;
                d.commands.push_back(Command{});
            }
            Command command;
            command.kind = Command::Kind::Menu;
            command.menu = menu;
            d.commands.push_back(command);
            // A player shows the menu it is asked for.
            d.state = GraphState::Running;
        }
        d.changed.notify_all();
    });
}

void MediaEngine::DVDSelectAt(int x, int y)
{
    guarded("DVDSelectAt", [&] {
        Impl& d = *m_impl;
        if (!d.graph || !d.info || x < 0 || y < 0)
            return;
        {
            std::lock_guard lock(d.mutex);
            if (!d.started || !d.menuShown)
                return;
            // Mouse moves come fast; only the newest position matters.
            std::erase_if(d.commands, [](const Command& c) { return c.kind == Command::Kind::Select; });
            Command command;
            command.kind = Command::Kind::Select;
            command.x = x;
            command.y = y;
            d.commands.push_back(command);
        }
        d.changed.notify_all();
    });
}

void MediaEngine::DVDActivateButton()
{
    guarded("DVDActivateButton", [&] {
        Impl& d = *m_impl;
        if (!d.graph || !d.info)
            return;
        {
            std::lock_guard lock(d.mutex);
            if (!d.started || !d.menuShown)
                return;
            Command command;
            command.kind = Command::Kind::Activate;
            d.commands.push_back(command);
        }
        d.changed.notify_all();
    });
}

bool MediaEngine::IsMenuShown() const
{
    if (!m_impl->graph)
        return false;
    std::lock_guard lock(m_impl->mutex);
    // The reader runs ahead of the screen; menus are outside every title.
    return m_impl->menuShown && m_impl->current && m_impl->current->title == 0;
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
