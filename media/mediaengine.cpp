// The engine's facade: every command checks its graph, passes through the one playback state
// and queues what the reader must do. The threads and their roles live in engine/.

#include "mediaengine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iterator>

#include <dvdnav/dvdnav.h>

#include "dvdlogging.h"
#include "engine/graph.h"
#include "engine/properties.h"
#include "medialog.h"
#include "navigationprobe.h"
#include "opticaldrives.h"

namespace stillmark::media
{

using engine::Command;
using engine::FramePlace;
using engine::Graph;
using engine::Reposition;
using engine::Shared;

namespace
{

// Runs the body of a public command and turns an exception into a log line under the command's
// name. Callers set their result only at the end of the work, so after a failure `accepted` is
// still false and the caller sees a refusal.
template<typename Function> void guarded(const char *operation, Function &&function) noexcept
{
    try {
        function();
    } catch (const std::exception &e) {
        mediaLog(LogLevel::Error, std::string(operation) + ": " + e.what());
    } catch (...) {
        mediaLog(LogLevel::Error, std::string(operation) + ": unknown failure");
    }
}

// Only the whole word counts, in any case: "Default" and "DEFAULT" name the first drive, while
// "default/disc" is an ordinary path.
bool isDefault(const std::string &path)
{
    std::string lower = path;
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold in a UTF-8 path.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "default";
}

/// Reads again from the frame on screen, so that a choice the reader makes reaches the
/// pictures and the sound from there on; a paused player shows that frame again.
void rereadFromScreenLocked(Shared &s)
{
    // This can be the target of a jump still on its way rather than the picture last shown, so a
    // choice made during a jump rereads from where that jump leads.
    const auto place = s.placeLocked();
    if (!place || place->title < 1 || place->frame >= s.titleLength(place->title))
        return;
    // A subtitle that began before the unit the jump lands on would not be read again.
    std::deque<engine::TimedSubpicture> kept;
    // Only entries of the generation on screen are kept. The copy is taken before the reposition
    // and handed over after it, so that `keptFor` records the generation as it stands once the
    // jump is made.
    std::copy_if(s.subpictures.begin(), s.subpictures.end(), std::back_inserter(kept),
        [&](const engine::TimedSubpicture &entry) { return entry.generation == s.currentGeneration; });
    s.repositionLocked(s.playback.jumpTo(FramePlace { place->title, place->frame }));
    s.keptSubpictures = std::move(kept);
    s.keptFor = s.generation;
}

// Compares the streams' own numbers, not positions in the list, so gaps in the numbering are fine
// and an empty list accepts nothing.
bool hasStream(const std::vector<StreamEntry> &entries, int number)
{
    return std::any_of(entries.begin(), entries.end(), [number](const StreamEntry &e) { return e.number == number; });
}

/// The first Run, Pause, menu or jump after Connect starts the disc's first-play chain.
void startOnce(Shared &s)
{
    // The flag is set in the same locked step that queues the default Command, so a second call
    // queues nothing. DVDPlayAt sets the flag itself without queuing, and a direct jump therefore
    // leaves first play out.
    if (!s.playback.started) {
        s.playback.started = true;
        s.commands.push_back(Command {});
    }
}

} // namespace

// Holds the settings, which outlive any one graph, and the graph itself, which connect() builds
// from them. The settings and results here are kept outside the mutex of the Shared state;
// commands reach the playing graph's state through shared() or update().
class MediaEngine::Impl
{
public:
    ~Impl() { disconnect(); }

    void connect();
    void disconnect()
    {
        // Ends playback, but leaves the resolved path, error text, disc information and damaged
        // title in place, so they can still be asked for after a disconnect. The next connect()
        // replaces them.
        graph.reset();
        created = false;
        status = DiscStatus::NoGraph;
        emptyMode = GraphState::Stopped;
    }
    /// The playing graph, null without one or when no disc could be opened.
    Shared *shared() const { return graph ? &graph->s : nullptr; }
    /// Runs `change` on the shared state under its lock and wakes the threads.
    template<typename Change> void update(Change &&change)
    {
        // Without a graph the change is dropped silently. Setters therefore store their value in
        // Impl as well, and commands report success from inside the change or after checking
        // shared() themselves.
        Shared *s = shared();
        if (!s)
            return;
        {
            std::lock_guard lock(s->mutex);
            change(*s);
        }
        // Notified after the lock is released, so that a woken thread does not run straight into a
        // mutex that is still held.
        s->changed.notify_all();
    }

    // Settings are read when connect() builds a graph. The path, probe program, render switches,
    // audio sink and wakeup callback have no other way in, so changing them takes effect at the
    // next Connect; the remaining settings are also passed to a running graph by their setters.
    std::string inputPath;
    std::string probeProgram;
    bool renderVideo = true;
    bool renderAudio = true;
    bool paced = true;
    bool subtitlesShown = true;
    bool deinterlace = false;
    LanguagePreferences languages;
    std::shared_ptr<AudioSink> audioSink;
    std::function<void()> wakeup;

    // True after a connect that found no disc as well; `graph` is then null and `status` tells
    // why.
    bool created = false;
    /// The state of a graph that found no disc: it obeys Run, Pause and Stop and plays nothing.
    GraphState emptyMode = GraphState::Stopped;
    DiscStatus status = DiscStatus::NoGraph;
    std::string resolvedPath;
    std::string errorText;
    // Set only while the last connect opened its disc, and kept over a disconnect.
    std::optional<DiscInfo> info;
    std::unique_ptr<Graph> graph;
    // The answer for DamagedTitle() when there is no graph. A refusal writes it here and into the
    // shared state; connect() sets it back to 0.
    int damagedTitle = 0;

    /// Refuses a command into a damaged title, and says so once per command.
    bool refuseDamaged(const TitleInfo &title)
    {
        // Returns true when the command must be dropped. It takes the mutex through update(), so
        // callers ask before they enter an update() of their own.
        if (!title.damaged())
            return false;
        damagedTitle = title.number;
        update([&](Shared &s) {
            s.damagedTitle = title.number;
            s.events.push_back(EventDamaged);
        });
        // Called once update() has let go of the mutex, with the event already in the queue for
        // whoever is told of it.
        if (Shared *s = shared())
            s->notify();
        return true;
    }
};

// Goes from the cheapest test to the real one: resolve the path, read the disc's information, try
// its navigation in a child process, and only then open it with libdvdnav here. A step that fails
// clears `info` or leaves `nav` null, which skips the later steps and ends in a status without a
// graph.
void MediaEngine::Impl::connect()
{
    // The old graph goes first, so that a reconnect starts from the NoGraph state and two graphs
    // do not exist side by side.
    disconnect();
    resolvedPath = inputPath;
    if (isDefault(inputPath)) {
        const auto drives = ListOpticalDrives();
        resolvedPath = drives.empty() ? std::string() : drives.front().root();
    }
    errorText.clear();
    bool damaged = false;
    info = ReadDiscInfo(resolvedPath, &errorText, &damaged);
    damagedTitle = 0;
    // A drive may first have to spin up; a child that takes longer says nothing either way.
    std::error_code ignored;
    // The error_code overload makes a missing path count as "not a device" instead of throwing. A
    // block device gets 20 seconds, a folder or image file 5.
    const auto probeTime = std::chrono::seconds(std::filesystem::is_block_file(resolvedPath, ignored) ? 20 : 5);
    // Only a crash of the child rejects the disc; any other outcome lets the connect go on.
    // Without a probe program the trial is skipped.
    if (info && !probeProgram.empty()
        && probeNavigation(probeProgram, resolvedPath, probeTime) == ProbeOutcome::Crashed) {
        // Clearing `info` is what keeps libdvdnav from opening the same disc in this process just
        // below.
        info.reset();
        damaged = true;
        errorText = "the disc's navigation data made the libraries fail in a trial run";
    }
    dvdnav_t *nav = nullptr;
    // On failure the library may still hand back a handle that carries the error. Its text belongs
    // to the handle, so it is copied into `errorText` before the handle is closed.
    if (info && dvdnav_open2(&nav, nullptr, dvdNavLogger(), resolvedPath.c_str()) != DVDNAV_STATUS_OK) {
        errorText = nav ? dvdnav_err_to_string(nav) : "libdvdnav cannot open the disc";
        if (nav)
            dvdnav_close(nav);
        nav = nullptr;
    }
    // Set for both outcomes below. An exception thrown earlier leaves it false, as disconnect()
    // set it, and the engine then reports no graph at all.
    created = true;
    // A non-null `nav` implies `info`, so no open handle is left behind on this path.
    if (!info || !nav) {
        // A failed open by libdvdnav alone counts as NotFound; Damaged needs the flag raised by
        // reading the disc information or by the trial run.
        status = damaged ? DiscStatus::Damaged : DiscStatus::NotFound;
        info.reset();
        mediaLog(LogLevel::Warning, "no DVD-Video at '" + resolvedPath + "': " + errorText);
        return;
    }
    status = DiscStatus::Opened;
    Graph::Settings settings;
    settings.renderVideo = renderVideo;
    settings.paced = paced;
    settings.subtitlesShown = subtitlesShown;
    settings.deinterlace = deinterlace;
    settings.languages = languages;
    settings.wakeup = wakeup;
    // Sound is switched off by giving the graph no sink; the engine keeps its own, so a later
    // connect can use it again.
    settings.sink = renderAudio ? audioSink : nullptr;
    // The graph takes `nav` over; connect() does not touch the handle after this.
    graph = std::make_unique<Graph>(*info, nav, std::move(settings));
}

MediaEngine::MediaEngine()
    : m_impl(std::make_unique<Impl>())
{ }

MediaEngine::~MediaEngine()
{
    // Done here so that an exception from taking the graph down is logged. The disconnect in
    // Impl's destructor then usually finds nothing left to do.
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
    // A graph that is already playing keeps the sink it was built with.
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
    return m_impl->created;
}

void MediaEngine::Disconnect()
{
    guarded("Disconnect", [this] { m_impl->disconnect(); });
}

void MediaEngine::Run()
{
    // Before Connect there is nothing to run, so the state stays Stopped. With a disc open this
    // value is updated too, but State() reads it only when there is no graph.
    if (m_impl->created)
        m_impl->emptyMode = GraphState::Running;
    m_impl->update([](Shared &s) {
        startOnce(s);
        // The mode changes first, then reconcile() compares it with the place and says whether the
        // reader has to be sent elsewhere. Without a known place the length is passed as 0.
        // DVDPlayAdvanced follows the same order.
        s.playback.run();
        const auto place = s.placeLocked();
        s.repositionLocked(s.playback.reconcile(place, place ? s.titleLength(place->title) : 0));
    });
}

void MediaEngine::Pause()
{
    // As in Run, a graph without a disc only remembers the mode it was asked for.
    if (m_impl->created)
        m_impl->emptyMode = GraphState::Paused;
    m_impl->update([](Shared &s) {
        startOnce(s);
        // A seek still on its way shows its target, then holds; so does a jump whose first
        // picture has not arrived yet, or the view would keep the place jumped away from.
        if (s.seek.active() || !s.current || s.currentGeneration != s.generation)
            s.playback.cue = true;
        s.playback.pause();
    });
}

void MediaEngine::Stop()
{
    // Needs no check of `created`, because Stopped is also the state without a graph.
    m_impl->emptyMode = GraphState::Stopped;
    Shared *s = m_impl->shared();
    if (!s)
        return;
    // The read-ahead goes on while stopped, so there is nothing to wait for.
    std::unique_lock lock(s->mutex);
    s->playback.stop();
    lock.unlock();
    s->changed.notify_all();
}

GraphState MediaEngine::State() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return m_impl->emptyMode;
    std::lock_guard lock(s->mutex);
    return s->playback.mode;
}

bool MediaEngine::DVDPlayAt(int title, int chapter)
{
    bool accepted = false;
    guarded("DVDPlayAt", [&] {
        Shared *s = m_impl->shared();
        // Titles are numbered from 1 and stored from 0, so title 1 is titles[0] and 0 is refused.
        if (!s || title < 1 || size_t(title) > s->info.titles.size())
            return;
        const TitleInfo &titleInfo = s->info.titles[size_t(title - 1)];
        // The damage test comes first, so a damaged title raises its event even when the chapter
        // is out of range as well.
        if (m_impl->refuseDamaged(titleInfo) || chapter < 1 || chapter > titleInfo.chapterCount())
            return;
        m_impl->update([&](Shared &shared) {
            shared.playback.started = true;
            // chapterStarts holds each chapter's first frame. Chapters of 100, 50 and 200 frames
            // start at 0, 100 and 150, so chapter 3 jumps to frame 150.
            const Reposition change
                = shared.playback.jumpTo(FramePlace { title, titleInfo.chapterStarts[size_t(chapter - 1)] });
            // A jump that playback answers with a backward reposition is made by frame; the others
            // go to the reader as a chapter command. The return leaves only the inner function, so
            // the call is still accepted.
            if (change.kind == Reposition::Kind::Backward) {
                shared.repositionLocked(change);
                return;
            }
            Command command;
            command.kind = Command::Kind::PlayChapter;
            command.title = title;
            command.chapter = chapter;
            shared.queueJumpLocked(command);
        });
        accepted = true;
    });
    return accepted;
}

bool MediaEngine::DVDPlayAt(int title, int hours, int minutes, int seconds, int frames)
{
    bool accepted = false;
    guarded("DVDPlayAt", [&] {
        Shared *s = m_impl->shared();
        if (!s || title < 1 || size_t(title) > s->info.titles.size())
            return;
        // The bound of 255 keeps the sum below small, but the fields need not be normalized:
        // 0:90:00 means the same as 1:30:00.
        for (int field : { hours, minutes, seconds, frames }) {
            if (field < 0 || field > 255)
                return;
        }
        const TitleInfo &titleInfo = s->info.titles[size_t(title - 1)];
        // At 25 frames per second, 0:01:02 and 5 frames give 62 * 25 + 5 = 1555. The cast on the
        // hours makes the whole sum 64-bit.
        const int64_t frame = ((int64_t(hours) * 60 + minutes) * 60 + seconds) * titleInfo.framesPerSecond + frames;
        // The length is exclusive: a title of 1555 frames accepts 0 to 1554.
        if (m_impl->refuseDamaged(titleInfo) || frame >= titleInfo.lengthFrames)
            return;
        m_impl->update([&](Shared &shared) {
            shared.playback.started = true;
            shared.repositionLocked(shared.playback.jumpTo(FramePlace { title, frame }));
        });
        accepted = true;
    });
    return accepted;
}

bool MediaEngine::DVDStepFrame(int delta)
{
    bool accepted = false;
    guarded("DVDStepFrame", [&] {
        m_impl->update([&](Shared &s) {
            // From a jump still on its way: quick steps add up instead of repeating one.
            const auto place = s.placeLocked();
            // Menus lie outside every title, so there is no frame to step from.
            if (!place || place->title < 1)
                return;
            const int64_t target = place->frame + delta;
            // A step over either end is refused, not clamped: from frame 1554 of 1555, a delta of
            // 1 changes nothing and returns false.
            if (target < 0 || target >= s.titleLength(place->title))
                return;
            s.repositionLocked(s.playback.jumpTo(FramePlace { place->title, target }));
            accepted = true;
        });
    });
    return accepted;
}

void MediaEngine::DVDPlayAdvanced(bool playForward, double speed)
{
    guarded("DVDPlayAdvanced", [&] {
        // Infinity, NaN and negative speeds are dropped without a change; direction comes from
        // `playForward` alone. A speed of 0 passes.
        if (!std::isfinite(speed) || speed < 0.0)
            return;
        m_impl->update([&](Shared &s) {
            // The new rate must be in place before reconcile() judges whether the reader's
            // position still fits it.
            s.playback.setRate(playForward, speed);
            const auto place = s.placeLocked();
            s.repositionLocked(s.playback.reconcile(place, place ? s.titleLength(place->title) : 0));
        });
    });
}

bool MediaEngine::PlayForward() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return true;
    std::lock_guard lock(s->mutex);
    return s->playback.forward;
}

double MediaEngine::PlaySpeed() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return 1.0;
    std::lock_guard lock(s->mutex);
    return s->playback.rate;
}

void MediaEngine::SetNavigationProbe(std::string program)
{
    m_impl->probeProgram = std::move(program);
}

void MediaEngine::SetDeinterlace(bool on)
{
    // Kept for the next Connect; a running graph gets the value as well.
    m_impl->deinterlace = on;
    if (Shared *s = m_impl->shared())
        s->deinterlace = on;
}

bool MediaEngine::Deinterlace() const
{
    return m_impl->deinterlace;
}

void MediaEngine::DVDShowMenu(DVDMenu menu)
{
    guarded("DVDShowMenu", [&] {
        const int number = int(menu);
        // The value may have been cast from any integer, so it is compared as a number against the
        // lowest and highest menu accepted here.
        if (number < int(DVDMenu::Title) || number > int(DVDMenu::Chapter))
            return;
        m_impl->update([&](Shared &s) {
            // Comes before the menu command is queued, so that first play is ahead of it in the
            // queue.
            startOnce(s);
            Command command;
            command.kind = Command::Kind::Menu;
            command.menu = menu;
            s.commands.push_back(command);
        });
    });
}

void MediaEngine::DVDSelectAt(int x, int y)
{
    guarded("DVDSelectAt", [&] {
        if (x < 0 || y < 0)
            return;
        m_impl->update([&](Shared &s) {
            // Outside a menu a position means nothing and is dropped, without starting the disc as
            // the other commands do.
            if (!s.playback.started || !s.menuShown)
                return;
            // Mouse moves come fast; only the newest position matters.
            std::erase_if(s.commands, [](const Command &c) { return c.kind == Command::Kind::Select; });
            Command command;
            command.kind = Command::Kind::Select;
            command.x = x;
            command.y = y;
            s.commands.push_back(command);
        });
    });
}

void MediaEngine::DVDActivateButton()
{
    guarded("DVDActivateButton", [&] {
        m_impl->update([&](Shared &s) {
            if (!s.playback.started || !s.menuShown)
                return;
            Command command;
            command.kind = Command::Kind::Activate;
            s.commands.push_back(command);
        });
    });
}

void MediaEngine::SetSubtitlesShown(bool shown)
{
    m_impl->subtitlesShown = shown;
    m_impl->update([shown](Shared &s) {
        // The serial moves only on a real change, so setting the same value twice counts once.
        if (s.subtitlesShown == shown)
            return;
        s.subtitlesShown = shown;
        ++s.overlaySerial;
    });
}

bool MediaEngine::SubtitlesShown() const
{
    // Answers from the stored setting, so it is right without a graph too.
    return m_impl->subtitlesShown;
}

TitleStreams MediaEngine::GetTitleStreams() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return {};
    std::lock_guard lock(s->mutex);
    // Returns a copy made under the lock, which the caller can read while playback goes on.
    return s->streams;
}

bool MediaEngine::SelectAudioStream(int number)
{
    bool accepted = false;
    guarded("SelectAudioStream", [&] {
        m_impl->update([&](Shared &s) {
            if (!hasStream(s.streams.audio, number))
                return;
            // The choice and the reread go in under one lock, so a thread that takes it does not
            // see one without the other.
            Command command;
            command.kind = Command::Kind::ChooseAudio;
            command.stream = number;
            s.commands.push_back(command);
            // The sound read ahead is the old track's.
            rereadFromScreenLocked(s);
            // Also true when the reread had nothing to do, as in a menu: the choice itself is
            // queued either way.
            accepted = true;
        });
    });
    return accepted;
}

bool MediaEngine::SelectSubtitleStream(int number)
{
    bool accepted = false;
    guarded("SelectSubtitleStream", [&] {
        m_impl->update([&](Shared &s) {
            if (!hasStream(s.streams.subtitles, number))
                return;
            // Every stream's subpictures are at hand: the overlay changes without a jump.
            Command command;
            command.kind = Command::Kind::ChooseSubtitle;
            command.stream = number;
            s.commands.push_back(command);
            accepted = true;
        });
    });
    return accepted;
}

bool MediaEngine::SelectAngle(int angle)
{
    bool accepted = false;
    guarded("SelectAngle", [&] {
        m_impl->update([&](Shared &s) {
            // Angles count from 1. In a menu the streams belong to no title, and any angle is
            // refused.
            if (s.streams.title < 1 || angle < 1 || angle > s.streams.angleCount)
                return;
            Command command;
            command.kind = Command::Kind::ChooseAngle;
            // The angle travels in the `stream` field; the command's kind tells how the number is
            // to be read.
            command.stream = angle;
            s.commands.push_back(command);
            // Each angle is data of its own, read from where the screen is.
            rereadFromScreenLocked(s);
            accepted = true;
        });
    });
    return accepted;
}

void MediaEngine::SetLanguagePreferences(LanguagePreferences preferences)
{
    // This copy has to come first, because the next line moves the parameter away.
    m_impl->languages = preferences;
    m_impl->update([&](Shared &s) { s.languages = std::move(preferences); });
}

bool MediaEngine::IsMenuShown() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return false;
    // Before the first picture arrives the answer is false, even if the reader is already in a
    // menu.
    std::lock_guard lock(s->mutex);
    // The reader runs ahead of the screen; menus are outside every title.
    return s->menuShown && s->current && s->current->title == 0;
}

std::string MediaEngine::DVDGetProperty(const std::string &prop, const std::string &subProp) const
{
    std::string result;
    guarded("DVDGetProperty", [&] {
        // shared() is null for a graph that found no disc, and the property code is still asked.
        // Without any graph the text stays empty.
        if (m_impl->created)
            result = engine::propertyText(m_impl->shared(), prop, subProp);
    });
    return result;
}

bool MediaEngine::GetEventCode(int &event)
{
    Shared *s = m_impl->shared();
    if (!s)
        return false;
    std::lock_guard lock(s->mutex);
    // Takes one event per call, oldest first, so the caller repeats until it gets false. `event`
    // is left untouched then.
    if (s->events.empty())
        return false;
    event = s->events.front();
    s->events.pop_front();
    return true;
}

void MediaEngine::GetVideoRenderNativeSize(int &width, int &height) const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return;
    std::lock_guard lock(s->mutex);
    // Both sizes are written or neither: until they are known the caller's values stay as they
    // were.
    if (s->nativeWidth > 0 && s->nativeHeight > 0) {
        width = s->nativeWidth;
        height = s->nativeHeight;
    }
}

void MediaEngine::GetSample(VideoFrame &dest, bool resample) const
{
    guarded("GetSample", [&] {
        // The shared pointer keeps this picture alive, so the copying and scaling below run
        // without the lock even if a newer picture replaces it.
        const auto frame = CurrentFrame();
        if (!frame || frame->isEmpty())
            return;
        // With `resample`, the size already in `dest` is the size wanted. An empty or equal size
        // means a plain copy in the picture's own size.
        if (!resample || dest.width <= 0 || dest.height <= 0
            || (dest.width == frame->width && dest.height == frame->height)) {
            dest = *frame;
            return;
        }
        // Copying the whole frame carries over its other fields; size, stride and pixels are then
        // replaced.
        VideoFrame scaled = *frame;
        scaled.width = dest.width;
        scaled.height = dest.height;
        scaled.stride = dest.width * 4;
        scaled.pixels.assign(size_t(scaled.stride) * scaled.height, 0);
        for (int y = 0; y < scaled.height; ++y) {
            const int sourceY = int(int64_t(y) * frame->height / scaled.height);
            const uint32_t *source
                = reinterpret_cast<const uint32_t *>(frame->pixels.data() + size_t(sourceY) * frame->stride);
            uint32_t *target = reinterpret_cast<uint32_t *>(scaled.pixels.data() + size_t(y) * scaled.stride);
            for (int x = 0; x < scaled.width; ++x)
                target[x] = source[int64_t(x) * frame->width / scaled.width];
        }
        // `dest` changes only here, so an exception while scaling leaves it as the caller passed
        // it.
        dest = std::move(scaled);
    });
}

std::shared_ptr<const VideoFrame> MediaEngine::CurrentFrame() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return nullptr;
    std::lock_guard lock(s->mutex);
    return s->current;
}

DiscStatus MediaEngine::DiscOpened() const
{
    return m_impl->created ? m_impl->status : DiscStatus::NoGraph;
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
    m_impl->paced = paced;
    m_impl->update([paced](Shared &s) { s.paced = paced; });
}

bool MediaEngine::WaitForSeek(std::chrono::milliseconds timeout) const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return false;
    std::unique_lock lock(s->mutex);
    // Waits on the graph's own state, so the graph must not be disconnected before this returns.
    // The test runs under the lock and also covers a seek that settled before the call.
    const bool done = s->changed.wait_for(lock, timeout, [s] { return s->seek.settled(); });
    // False both on a timeout and when the seek settled without its picture being shown.
    return done && s->seek.lastShown();
}

bool MediaEngine::DiscScrambled() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return false;
    std::lock_guard lock(s->mutex);
    return s->scrambled;
}

int MediaEngine::DamagedTitle() const
{
    const Shared *s = m_impl->shared();
    // After a disconnect this still names the last title refused, until the next connect.
    if (!s)
        return m_impl->damagedTitle;
    std::lock_guard lock(s->mutex);
    return s->damagedTitle;
}

bool MediaEngine::SeekInProgress() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return false;
    std::lock_guard lock(s->mutex);
    return !s->seek.settled();
}

bool MediaEngine::WaitForEvent(std::chrono::milliseconds timeout) const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return false;
    std::unique_lock lock(s->mutex);
    // The event stays in the queue; GetEventCode takes it out. As in WaitForSeek, the graph has to
    // outlive the wait.
    return s->changed.wait_for(lock, timeout, [s] { return !s->events.empty(); });
}

MediaEngine::Statistics MediaEngine::GetStatistics() const
{
    const Shared *s = m_impl->shared();
    if (!s)
        return {};
    std::lock_guard lock(s->mutex);
    return s->statistics;
}

} // namespace stillmark::media
