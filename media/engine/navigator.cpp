#include "navigator.h"

#include <algorithm>
#include <cstring>

#include <dvdnav/dvdnav.h>

#include "../medialog.h"

namespace stillmark::media::engine
{

namespace
{

/// Units read one after another from the same sector before the reading counts as going round.
constexpr int StuckUnitRepeats = 4;

/// libdvdnav can return NOP for ever on a broken disc; Kodi gives up after the same count.
constexpr int NopLimit = 1000;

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

} // namespace

Navigator::Navigator(Shared &shared, dvdnav_s *nav, bool soundRouted)
    : s(shared)
    , m_nav(nav)
    , m_soundRouted(soundRouted)
{ }

void Navigator::run()
{
    uint8_t buffer[2048];
    for (;;) {
        std::optional<Command> command;
        if (!waitForWork(command))
            return;
        if (command) {
            handleCommand(*command);
            continue;
        }
        uint8_t *block = buffer;
        int event = DVDNAV_NOP;
        int length = 0;
        if (dvdnav_get_next_cache_block(m_nav, &block, &event, &length) != DVDNAV_STATUS_OK) {
            // A failed read may still hand out a cache block; held, it keeps the cache alive.
            if (block != buffer)
                dvdnav_free_cache_block(m_nav, block);
            onReadError();
            continue;
        }
        // Only a block libdvdnav really handed out may be read: a damaged disc once made its
        // cache hand out an address near zero.
        if (!block || length < 0 || size_t(length) > sizeof buffer) {
            if (block && block != buffer)
                dvdnav_free_cache_block(m_nav, block);
            onReadError();
            continue;
        }
        m_nops = event == DVDNAV_NOP ? m_nops + 1 : 0;
        if (event != DVDNAV_STILL_FRAME && event != DVDNAV_WAIT)
            m_held = false;
        if (event == DVDNAV_BLOCK_OK)
            routeBlock(block, size_t(length));
        else
            handleEvent(event, block);
        if (block != buffer)
            dvdnav_free_cache_block(m_nav, block);
    }
}

bool Navigator::waitForWork(std::optional<Command> &command)
{
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
        // While paused only a little read-ahead is useful (a seek needs one group of pictures);
        // reading more only costs time and memory.
        const size_t limit = s.playback.flowing() ? QueueLimitBytes : PausedQueueLimitBytes;
        // A paused title needs the unit of its frame and the first pictures of the next one
        // (they complete the frame's decoding and deinterlacing), and nothing more once the
        // frame is on screen; an optical drive is slow to read more. While an exact seek
        // looks for its frame, what lies past the frame's unit is read only as the decoder
        // runs dry: a block at a time, for as long as it looks (on a damaged disc, up to a
        // second further).
        const bool seeking = s.seek.active();
        // A plain jump's landing (cue) has no frame to count from; an exact seek's has.
        const bool pausedTitle
            = !s.playback.flowing() && (!s.playback.cue || seeking) && m_title >= 1 && !m_reverse.active;
        const bool pausedNeedsNoMore = pausedTitle
            && (seeking ? m_unitsPastNeed >= 1 && !s.packets.empty()
                        : m_unitsPastNeed >= 2 || (m_unitsPastNeed >= 1 && s.current));
        return s.readerCalledLocked()
            || (s.playback.started && m_going && !m_ended && s.packetBytes < limit && !pausedNeedsNoMore);
    });
    if (s.quit)
        return false;
    if (!s.commands.empty()) {
        command = s.commands.front();
        s.commands.pop_front();
    } else if (s.seek.restartDue()) {
        command = restartSeekLocked();
    }
    return true;
}

void Navigator::handleCommand(const Command &command)
{
    m_going = true;
    m_unitsPastNeed = 0;
    // A seek back to the unit just read is no sign of a loop.
    m_unitRepeats = 0;
    m_lastUnitSector = NoUnitSector;
    switch (command.kind) {
    case Command::Kind::Start:
        return;
    case Command::Kind::Menu:
        // The navigator has no program chain before its first block.
        if (m_navActive)
            runMenu(command.menu);
        else
            m_deferredMenu = command.menu;
        return;
    case Command::Kind::Select:
        if (pci_t *pci = dvdnav_get_current_nav_pci(m_nav); pci && m_navActive) {
            if (dvdnav_mouse_select(m_nav, pci, command.x, command.y) == DVDNAV_STATUS_OK)
                publishHighlight();
        }
        return;
    case Command::Kind::Activate:
        if (pci_t *pci = dvdnav_get_current_nav_pci(m_nav); pci && m_navActive && pci->hli.hl_gi.hli_ss != 0) {
            // Only a button whose command jumps moves the navigator (it says so with a hop);
            // one that sets a register or leads where the menu already is changes nothing,
            // and the menu must stay as it is, ready for the next press.
            if (dvdnav_button_activate(m_nav, pci) == DVDNAV_STATUS_OK) {
                mediaLog(LogLevel::Debug, "button activated");
                m_buttonJumpPending = true;
                // A menu left standing after the disc's program stopped still takes a press
                // that jumps: read on, to see the hop.
                m_ended = false;
                m_navStopped = false;
            }
        }
        return;
    case Command::Kind::Reverse:
        startReverse(command);
        return;
    case Command::Kind::PlayChapter:
    case Command::Kind::PlayTime:
        startJump(command);
        return;
    case Command::Kind::ChooseAudio:
    case Command::Kind::ChooseSubtitle:
    case Command::Kind::ChooseAngle:
        chooseStream(command);
        return;
    }
}

void Navigator::startJump(const Command &command)
{
    int chapter = command.chapter;
    if (command.kind == Command::Kind::PlayTime) {
        std::optional<int64_t> from;
        {
            std::lock_guard lock(s.mutex);
            from = s.seek.enter(command.generation);
        }
        // The seek has ended before the reader got to it; a jump that replaced it waits behind.
        if (!from)
            return;
        chapter = s.info.titles[size_t(command.title - 1)].chapterAt(*from);
    }
    m_buttonJumpPending = false;
    m_generation = command.generation;
    m_ended = false;
    m_vobuPts = NoTimestamp;
    m_reverse.active = false;
    resetSpuAssemblers();
    release();
    mediaLog(LogLevel::Debug, "jump to title " + std::to_string(command.title) + " chapter " + std::to_string(chapter));
    if (!enterTitle(command.title, chapter)) {
        mediaLog(LogLevel::Warning, std::string("cannot play title: ") + dvdnav_err_to_string(m_nav));
        std::lock_guard lock(s.mutex);
        if (command.kind == Command::Kind::PlayTime && s.seek.withReader(command.generation))
            s.seek.cancel();
        return;
    }
    m_jumpBeforeCell = command;
}

bool Navigator::enterTitle(int title, int chapter)
{
    // Once the disc's program has stopped, the navigator answers every jump with another
    // stop: start it afresh first.
    if (m_navStopped) {
        mediaLog(LogLevel::Debug, "restarting the navigator after the end of the disc");
        if (dvdnav_reset(m_nav) != DVDNAV_STATUS_OK)
            return false;
        m_navStopped = false;
        m_navActive = false;
    }
    if (dvdnav_part_play(m_nav, title, chapter) != DVDNAV_STATUS_OK)
        return false;
    // A still the navigator was holding, or had just met, would come along into the title.
    disarmStill();
    return true;
}

void Navigator::handleEvent(int event, uint8_t *block)
{
    switch (event) {
    case DVDNAV_NOP:
        if (m_nops >= NopLimit) {
            mediaLog(LogLevel::Warning, "libdvdnav returned nothing for too long; stopping");
            std::unique_lock lock(s.mutex);
            endOfData(lock);
        }
        break;
    case DVDNAV_STILL_FRAME:
        onStill(reinterpret_cast<dvdnav_still_event_t *>(block)->length);
        break;
    case DVDNAV_WAIT:
        onWait();
        break;
    case DVDNAV_CELL_CHANGE:
        onCellChange(reinterpret_cast<dvdnav_cell_change_event_t *>(block)->cellN);
        break;
    case DVDNAV_NAV_PACKET:
        onNavPacket();
        break;
    case DVDNAV_STOP:
        onStop();
        break;
    case DVDNAV_VTS_CHANGE:
        // New title set: the decoder picks up new picture sizes from the stream itself.
        mediaLog(LogLevel::Debug, "title set changed");
        break;
    case DVDNAV_HOP_CHANNEL:
        // A jump inside the navigator; our own jumps have already flushed the pipeline, and
        // the clock re-anchors on the time discontinuity. A menu button's jump shows here.
        if (m_buttonJumpPending) {
            m_buttonJumpPending = false;
            adoptJump();
        }
        m_vobuPts = NoTimestamp;
        resetSpuAssemblers();
        // Backwards play hops all the time within one title and keeps its subtitles.
        if (!m_reverse.active)
            ++m_segment;
        break;
    case DVDNAV_AUDIO_STREAM_CHANGE: {
        // The disc (or its menu) picked another sound track; -1 means none.
        const int physical = reinterpret_cast<dvdnav_audio_stream_change_event_t *>(block)->physical;
        m_discAudio = physical >= 0 ? (physical & 0x07) : -1;
        applyStreams();
        break;
    }
    case DVDNAV_SPU_CLUT_CHANGE: {
        SubpictureClut next {};
        std::memcpy(next.data(), block, sizeof(uint32_t) * next.size());
        {
            std::lock_guard lock(s.mutex);
            s.clut = next;
            ++s.overlaySerial;
        }
        s.changed.notify_all();
        break;
    }
    case DVDNAV_SPU_STREAM_CHANGE:
        // The event's own stream fields are unreliable; ask the navigator.
        m_discSpu = dvdnav_get_active_spu_stream(m_nav);
        applyStreams();
        break;
    case DVDNAV_HIGHLIGHT:
        publishHighlight();
        break;
    default:
        break;
    }
}

void Navigator::onStill(int seconds)
{
    mediaLog(LogLevel::Debug, "still frame: " + std::to_string(seconds) + " s");
    if (seekWithReader()) {
        // A seek on its way (its title's program may pass a menu first) has shown nothing
        // yet, so nothing is held for it.
        dvdnav_still_skip(m_nav);
        return;
    }
    std::unique_lock lock(s.mutex);
    if (m_reverse.active) {
        // Backwards play passes stills by; the chunk ends with the cell.
        if (m_reverse.reading())
            endReverseChunk(lock);
        dvdnav_still_skip(m_nav);
        return;
    }
    // The decoder still holds the last pictures; the still must be on screen.
    s.pushPacket(control(Packet::Kind::Drain), lock);
    auto interrupted = [&] { return s.readerCalledLocked(); };
    if (seconds == 255) {
        s.changed.wait(lock, interrupted);
    } else {
        // A timed still counts only while pictures move, as on a player.
        auto left = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds));
        while (left > Clock::duration::zero() && !interrupted()) {
            const auto from = Clock::now();
            s.changed.wait_for(lock, std::min<Clock::duration>(left, std::chrono::milliseconds(100)), interrupted);
            if (s.playback.flowing())
                left -= Clock::now() - from;
        }
    }
    m_held = s.readerCalledLocked();
    if (!m_held)
        dvdnav_still_skip(m_nav);
}

void Navigator::onWait()
{
    if (m_reverse.active) {
        dvdnav_wait_skip(m_nav);
        return;
    }
    // The navigator wants the decoders empty before it goes on (e.g. a cell with commands);
    // let the video thread catch up first.
    std::unique_lock lock(s.mutex);
    s.changed.wait_for(lock, std::chrono::seconds(2),
        [&] { return s.readerCalledLocked() || s.packets.empty() || !s.playback.flowing(); });
    m_held = s.readerCalledLocked();
    if (!m_held)
        dvdnav_wait_skip(m_nav);
}

void Navigator::onCellChange(int cell)
{
    int32_t currentTitle = 0;
    int32_t part = 0;
    bool newTitle = false;
    if (dvdnav_current_title_info(m_nav, &currentTitle, &part) == DVDNAV_STATUS_OK) {
        newTitle = currentTitle != m_title;
        if (newTitle) {
            // The decoder keeps the last pictures until more data comes: they must come out
            // now, as pictures of the title they belong to, not of the next one.
            if (m_navActive && !m_reverse.active) {
                std::unique_lock lock(s.mutex);
                s.pushPacket(control(Packet::Kind::Drain), lock);
            }
            ++m_segment;
        }
        m_title = currentTitle;
    }
    m_cellStart.reset();
    int32_t chain = 0;
    int32_t program = 0;
    if (m_title >= 1 && size_t(m_title) <= s.info.titles.size()
        && dvdnav_current_title_program(m_nav, &currentTitle, &chain, &program) == DVDNAV_STATUS_OK) {
        // libdvdnav counts the cells of an angle block before the one playing into the time;
        // the title's own cell table knows where the angle's cell starts.
        const TitleInfo &title = s.info.titles[size_t(m_title - 1)];
        if (title.angleCount > 1 && chain == title.programChain && cell >= 1 && size_t(cell) <= title.cellStarts.size())
            m_cellStart = title.cellStarts[size_t(cell - 1)];
    }
    m_navActive = true;
    m_navStopped = false;
    m_jumpBeforeCell.reset();
    m_jumpRestarted = false;
    mediaLog(LogLevel::Debug, "cell change: title " + std::to_string(m_title));
    {
        std::unique_lock lock(s.mutex);
        s.readerTitle = m_title;
        if (m_reverse.reading() && m_title != m_reverse.title)
            endReverseChunk(lock);
    }
    if (newTitle) {
        startTitleStreams();
    } else {
        applyAngle();
        applyStreams();
    }
    if (m_deferredMenu) {
        const DVDMenu menu = *m_deferredMenu;
        m_deferredMenu.reset();
        runMenu(menu);
    }
}

void Navigator::onNavPacket()
{
    // A hop comes before the next unit when a button jumped; none came, so it did not.
    m_buttonJumpPending = false;
    const pci_t *pci = dvdnav_get_current_nav_pci(m_nav);
    if (!pci)
        return;
    const int rateBits = pci->pci_gi.e_eltm.frame_u >> 6;
    if (rateBits == 3)
        m_fps = 30;
    else if (rateBits == 1)
        m_fps = 25;
    m_vobuPts = pci->pci_gi.vobu_s_ptm;
    m_vobuFrame = unitFrame();
    if (stuckOnDamage())
        return;
    if (const int spu = dvdnav_get_active_spu_stream(m_nav); spu != m_discSpu) {
        m_discSpu = spu;
        applyStreams();
    }
    publishHighlight();
    if (m_reverse.active) {
        if (m_title == m_reverse.title)
            reverseNavPacket();
        return;
    }
    checkSeekLanding();
    countUnitsPastNeed();
}

bool Navigator::stuckOnDamage()
{
    uint32_t sector = 0;
    uint32_t length = 0;
    if (m_reverse.active || m_title < 1 || dvdnav_get_position(m_nav, &sector, &length) != DVDNAV_STATUS_OK) {
        m_unitRepeats = 0;
        return false;
    }
    m_unitRepeats = sector == m_lastUnitSector ? m_unitRepeats + 1 : 0;
    m_lastUnitSector = sector;
    if (m_unitRepeats < StuckUnitRepeats)
        return false;
    mediaLog(LogLevel::Warning,
        "reading stopped: the navigation data of title " + std::to_string(m_title) + " is damaged near sector "
            + std::to_string(sector));
    m_unitRepeats = 0;
    {
        std::lock_guard lock(s.mutex);
        // The reading stops: a seek of this jump waits in vain; a newer one is still to be read.
        if (s.seek.generation() == m_generation)
            s.seek.cancel();
        s.damagedTitle = m_title;
        s.events.push_back(EventDamaged);
    }
    m_ended = true;
    s.changed.notify_all();
    s.notify();
    return true;
}

void Navigator::countUnitsPastNeed()
{
    int64_t need = -1;
    {
        std::lock_guard lock(s.mutex);
        const ExactSeek &seek = s.seek;
        if (seek.withReader(m_generation))
            need = -1;
        else if (seek.active() && seek.generation() == s.generation && seek.title() == m_title)
            need = seek.target();
        else if (!seek.active() && s.current && s.current->title == m_title)
            need = s.current->frameIndex;
    }
    m_unitsPastNeed = need >= 0 && m_vobuFrame > need ? m_unitsPastNeed + 1 : 0;
}

int64_t Navigator::unitFrame() const
{
    if (const dsi_t *dsi = dvdnav_get_current_nav_dsi(m_nav); dsi && m_cellStart) {
        const dvd_time_t &elapsed = dsi->dsi_gi.c_eltm;
        const auto bcd = [](uint8_t value) { return (value >> 4) * 10 + (value & 0x0f); };
        const int fps = (elapsed.frame_u >> 6) == 3 ? 30 : 25;
        const int64_t seconds = (int64_t(bcd(elapsed.hour)) * 60 + bcd(elapsed.minute)) * 60 + bcd(elapsed.second);
        return *m_cellStart + seconds * fps + bcd(elapsed.frame_u & 0x3f);
    }
    return dvdnav_get_current_time(m_nav) / nominalTicksPerFrame(m_fps);
}

void Navigator::onStop()
{
    // The disc's own program has finished: the end of the disc.
    mediaLog(LogLevel::Debug, "the disc's program stopped");
    m_navStopped = true;
    if (m_jumpBeforeCell && !m_jumpRestarted) {
        // The program ended while the jump was on its way; the jump still stands.
        const Command jump = *m_jumpBeforeCell;
        bool current = false;
        {
            std::lock_guard lock(s.mutex);
            current = jump.generation == s.generation;
        }
        if (current) {
            m_jumpRestarted = true;
            startJump(jump);
            return;
        }
    }
    std::unique_lock lock(s.mutex);
    if (m_reverse.reading()) {
        // The title's last unit ends here; backwards play goes on before it.
        endReverseChunk(lock);
        return;
    }
    endOfData(lock);
}

void Navigator::onReadError()
{
    mediaLog(LogLevel::Warning, std::string("reading the disc failed: ") + dvdnav_err_to_string(m_nav));
    std::unique_lock lock(s.mutex);
    if (m_reverse.reading())
        s.pushPacket(reverseChunkEnd(), lock);
    endOfData(lock);
}

void Navigator::endOfData(std::unique_lock<std::mutex> &lock)
{
    if (!lock.owns_lock())
        lock.lock();
    // A seek still searching has no landing; one whose data went out ends with the decoder.
    // Only the seek of this jump: a newer one queued meanwhile is still to be read.
    if (s.seek.withReader(m_generation))
        s.seek.cancel();
    m_reverse.active = false;
    s.pushPacket(control(Packet::Kind::End), lock);
    m_ended = true;
}

void Navigator::runMenu(DVDMenu menu)
{
    m_buttonJumpPending = false;
    // No still skip first: libdvdnav keeps a skip until the next still it meets, which would
    // be the menu's own, and the disc's program would run off its end. The call ends a held
    // still by itself.
    if (dvdnav_menu_call(m_nav, navMenu(menu)) != DVDNAV_STATUS_OK) {
        mediaLog(LogLevel::Info, std::string("the disc offers no such menu now: ") + dvdnav_err_to_string(m_nav));
        return;
    }
    m_held = false;
    adoptJump();
}

void Navigator::adoptJump()
{
    std::lock_guard lock(s.mutex);
    // A jump the user asked for while the navigator was busy with this one replaces it; a new
    // generation here would make that jump's pictures stale before they are read.
    const bool superseded
        = s.seek.restartDue() || std::any_of(s.commands.begin(), s.commands.end(), [](const Command &c) {
              return c.kind == Command::Kind::PlayChapter || c.kind == Command::Kind::PlayTime
                  || c.kind == Command::Kind::Reverse;
          });
    if (superseded)
        return;
    m_generation = s.beginNavigatorJumpLocked();
    m_unitRepeats = 0;
    m_lastUnitSector = NoUnitSector;
    m_ended = false;
    m_navStopped = false;
    m_reverse.active = false;
    m_vobuPts = NoTimestamp;
    resetSpuAssemblers();
}

void Navigator::release()
{
    if (m_held)
        disarmStill();
    m_held = false;
}

void Navigator::disarmStill()
{
    // Restarting the current program drops a pending still without the skip that
    // dvdnav_still_skip leaves behind: that skip lasts until the next cell ends and would
    // swallow the still of wherever we jump to, a menu's above all.
    dvdnav_top_pg_search(m_nav);
}

void Navigator::publishHighlight()
{
    ButtonHighlight next;
    bool buttons = false;
    pci_t *pci = dvdnav_get_current_nav_pci(m_nav);
    if (pci && pci->hli.hl_gi.hli_ss != 0 && pci->hli.hl_gi.btn_ns > 0) {
        buttons = true;
        int32_t button = 0;
        dvdnav_highlight_area_t area {};
        if (dvdnav_get_current_highlight(m_nav, &button) == DVDNAV_STATUS_OK && button > 0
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
        std::lock_guard lock(s.mutex);
        if (next == s.highlight && buttons == s.menuShown)
            return;
        s.highlight = next;
        s.menuShown = buttons;
        ++s.overlaySerial;
    }
    s.changed.notify_all();
}

Packet Navigator::control(Packet::Kind kind) const
{
    Packet packet;
    packet.kind = kind;
    packet.generation = m_generation;
    packet.title = m_title;
    packet.fps = m_fps;
    packet.segment = m_segment;
    return packet;
}

} // namespace stillmark::media::engine
