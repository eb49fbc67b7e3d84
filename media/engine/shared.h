#pragma once

// What the engine's threads share: the queues between them, the playback state and the frame on
// screen, all behind one mutex. Each thread's own working state lives in its role's class.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "../discinfo.h"
#include "../enginetypes.h"
#include "../psdemuxer.h"
#include "../spudecoder.h"
#include "../titlestreams.h"
#include "../videoframe.h"
#include "exactseek.h"
#include "playbackstate.h"

namespace stillmark::media::engine
{

using Clock = std::chrono::steady_clock;

/// Enough for a few seconds of DVD video; keeps memory bounded while paused.
inline constexpr size_t QueueLimitBytes = 6u << 20;
inline constexpr size_t PausedQueueLimitBytes = 1u << 20;
/// About five seconds of AC-3; beyond that sound is dropped rather than holding up the reader.
inline constexpr size_t AudioQueueLimitBytes = 1u << 20;
/// Decoded pictures waiting for their time; a few keep both cores busy without much memory.
inline constexpr size_t PictureQueueLimit = 3;
/// Subpictures kept per stream.
inline constexpr size_t SubpictureLimit = 16;

/// 90 kHz ticks per picture on the stream's real clock (29.97 for NTSC).
inline int64_t realTicksPerFrame(int fps)
{
    return fps == 30 ? 3003 : 3600;
}

/// 90 kHz ticks per picture as the IFO and libdvdnav count (30 for NTSC).
inline int64_t nominalTicksPerFrame(int fps)
{
    return 90000 / fps;
}

/// Video data or an instruction on its way from the reader to the decoder.
struct Packet
{
    enum class Kind
    {
        Video,
        /// Decode what the decoder holds (a still must be on screen).
        Drain,
        /// The disc ended after the pictures before this.
        End,
        /// Backwards play: every picture of the chunk read before this is decoded; show those
        /// in [keepLow, keepHigh) newest first.
        ChunkEnd
    };
    Kind kind = Kind::Video;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
    /// Title timeline in 90 kHz ticks of the stream's real clock.
    int64_t pts = NoTimestamp;
    int title = 0;
    int fps = 25;
    /// Backwards play: the frames of this chunk to show; keepHigh NoTimestamp when forwards.
    int64_t keepLow = 0;
    int64_t keepHigh = NoTimestamp;
    /// Decode intra pictures only (fast backwards play).
    bool keyOnly = false;
    /// Counts the navigator's own jumps within a generation (menus, title ends), so overlays
    /// of one program chain never land on pictures of another.
    uint64_t segment = 0;
};

/// What the controlling thread asks of the reader.
struct Command
{
    enum class Kind
    {
        Start,
        PlayChapter,
        PlayTime,
        Reverse,
        Menu,
        Select,
        Activate,
        /// The user's sound track, subtitle stream or angle; `stream` is its number.
        ChooseAudio,
        ChooseSubtitle,
        ChooseAngle
    };
    Kind kind = Kind::Start;
    uint64_t generation = 0;
    int title = 0;
    int chapter = 1;
    /// Reverse: show the frames before this one, newest first. (PlayTime: the exact seek
    /// holds the frame.)
    int64_t targetFrame = 0;
    DVDMenu menu = DVDMenu::Root;
    bool keyOnly = false;
    int x = 0;
    int y = 0;
    int stream = 0;

    bool isStreamChoice() const
    {
        return kind == Kind::ChooseAudio || kind == Kind::ChooseSubtitle || kind == Kind::ChooseAngle;
    }
};

/// Sound of the selected stream on its way to the sound thread.
struct AudioPacket
{
    StreamKind kind = StreamKind::Ac3;
    uint64_t generation = 0;
    std::vector<uint8_t> data;
    /// Title timeline of the packet's first sound, NoTimestamp when it carries no time.
    int64_t ticks = NoTimestamp;
};

using FramePtr = std::unique_ptr<AVFrame, void (*)(AVFrame *)>;

inline FramePtr noFrame()
{
    return FramePtr(nullptr, [](AVFrame *f) { av_frame_free(&f); });
}

/// A decoded picture on its way from the decoding thread to the presenter.
struct DecodedPicture
{
    FramePtr frame = noFrame();
    uint64_t generation = 0;
    int title = 0;
    int fps = 25;
    int64_t ticks = 0;
    int64_t index = 0;
    uint64_t segment = 0;
    /// The picture a seek asked for: shown at once, whatever the clock or the state.
    bool isTarget = false;
    /// No picture: the disc ended after the pictures before it.
    bool endOfDisc = false;
};

/// A decoded subpicture placed on the title timeline of one jump generation.
struct TimedSubpicture
{
    std::shared_ptr<const Subpicture> sub;
    uint64_t generation = 0;
    uint64_t segment = 0;
    /// The subpicture stream it came in (0 to 31).
    int stream = 0;
};

/// State shared by the engine's threads and its facade. Every field is guarded by `mutex`
/// unless it says otherwise.
struct Shared
{
    explicit Shared(DiscInfo discInfo)
        : info(std::move(discInfo))
    { }

    /// Read-only after construction.
    const DiscInfo info;
    /// Set before the threads start; read by them without the mutex.
    bool renderVideo = true;
    std::function<void()> wakeup;
    /// Read by the video thread for each decoded picture; set at any time without the mutex.
    std::atomic<bool> deinterlace { false };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool quit = false;
    bool paced = true;
    /// Off hides the subtitles of titles (not menu buttons, not forced ones).
    bool subtitlesShown = true;

    PlaybackState playback;
    std::deque<Command> commands;

    std::deque<Packet> packets;
    size_t packetBytes = 0;
    std::deque<DecodedPicture> pictures;
    std::deque<AudioPacket> audioPackets;
    size_t audioBytes = 0;
    /// Changed under `mutex`; read without it to skip stale data quickly.
    std::atomic<uint64_t> generation { 0 };

    /// The exact seek in progress, or how the last one ended.
    ExactSeek seek;

    std::shared_ptr<const VideoFrame> current;
    /// The generation `current` belongs to: older than `generation` while a jump's first
    /// picture is still on its way.
    uint64_t currentGeneration = 0;
    /// Serials count across every graph of the process: the screen tells a new frame by its
    /// serial, and a new disc's first frame must never look like the old disc's last.
    static uint64_t nextSerial();
    int nativeWidth = 0;
    int nativeHeight = 0;
    /// The title the reader is in (before its first picture reaches the screen).
    int readerTitle = 0;
    std::deque<int> events;
    /// A pack marked scrambled came while no decryption library could descramble it: nothing
    /// of the disc is decoded from then on.
    bool scrambled = false;
    /// The title (1-based) whose damaged navigation data stopped the reading; 0 before any.
    int damagedTitle = 0;
    EngineStatistics statistics;

    // What is drawn over the video: subpictures of the current generation (every stream's, so
    // that a change of stream shows at once), the disc's colour table and the selected menu button.
    std::deque<TimedSubpicture> subpictures;
    /// The subpicture stream drawn (0 to 31, -1 for none), and whether only its forced
    /// subpictures show (the disc's subtitles are switched off).
    int spuStream = -1;
    bool spuForcedOnly = false;
    /// A stream choice reads the frame on screen again: the subpictures read before still
    /// hold there, and the jump of generation `keptFor` takes them back when it lands.
    std::deque<TimedSubpicture> keptSubpictures;
    uint64_t keptFor = 0;
    SubpictureClut clut {};
    ButtonHighlight highlight;
    bool menuShown = false;
    uint64_t overlaySerial = 0;

    /// The title's streams as the reader last published them.
    TitleStreams streams;
    /// The sound and subtitle languages chosen at each title's start.
    LanguagePreferences languages;

    // The sound clock as the sound thread last read it from the sink.
    bool audioClockValid = false;
    uint64_t audioClockGeneration = 0;
    int64_t audioClockTicks = 0;
    Clock::time_point audioClockAt;

    /// Drops everything queued for the old position and starts a new generation.
    uint64_t beginGenerationLocked();
    /// A jump the navigator made itself (menu, button, end of a title): queued data is stale,
    /// and a paused player shows where it landed.
    uint64_t beginNavigatorJumpLocked();
    /// Queues a jump of our own (chapter, time, backwards walk) for the reader; it replaces
    /// any exact seek in progress. Returns the jump's generation.
    uint64_t queueJumpLocked(Command command);
    /// What a waiting reader must stop for: quit, a command, or the exact seek's call for an
    /// earlier start.
    bool readerCalledLocked() const { return quit || !commands.empty() || seek.restartDue(); }
    /// Queues what the reader must do so that the pipeline follows the playback state.
    void repositionLocked(const Reposition &change);
    /// Appends a packet of the current generation; `lock` is taken when not held.
    void pushPacket(Packet packet, std::unique_lock<std::mutex> &lock);
    void postEvent(int event);
    void notify() const
    {
        if (wakeup)
            wakeup();
    }
    /// Frames in `title`; 0 for a menu or a title the disc lacks.
    int64_t titleLength(int title) const;
    /// The frame that playback continues from: a pending jump's landing, else the one on screen.
    std::optional<FramePlace> placeLocked() const;
};

} // namespace stillmark::media::engine
