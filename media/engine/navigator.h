#pragma once

// The reader thread: pulls blocks and events from libdvdnav, carries out the facade's jumps,
// menus and button commands, holds stills, walks backwards unit by unit, and hands the
// demultiplexed video, sound and subpictures on.

#include <mutex>
#include <optional>

#include "shared.h"

struct dvdnav_s;

namespace stillmark::media::engine
{

/// Backwards play: where the next chunk of pictures comes from. Each chunk reads from one
/// navigation unit before the pictures it shows, so an open group of pictures still has its
/// reference pictures, and then shows [knownStart, windowHigh).
struct ReverseWalk
{
    enum class Phase
    {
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

    bool reading() const { return active && phase == Phase::Reading; }
};

class Navigator
{
public:
    /// `soundRouted`: a sink listens, so the selected sound stream is handed on.
    Navigator(Shared &shared, dvdnav_s *nav, bool soundRouted);
    void run();

private:
    // navigator.cpp: the loop, commands, events.
    bool waitForWork(std::optional<Command> &command);
    void handleCommand(const Command &command);
    void startJump(const Command &command);
    /// Plays chapter `chapter` of `title`, from wherever the navigator is.
    bool enterTitle(int title, int chapter);
    void handleEvent(int event, uint8_t *block);
    void onStill(int seconds);
    void onWait();
    void onCellChange();
    void onNavPacket();
    void onStop();
    void onReadError();
    void checkSeekLanding();
    void failSeek();
    void runMenu(DVDMenu menu);
    void adoptJump();
    void release();
    void disarmStill();
    void publishHighlight();
    Packet control(Packet::Kind kind) const;
    void endOfData(std::unique_lock<std::mutex> &lock);

    // demuxrouter.cpp: one block of the disc to the decoders.
    void routeBlock(const uint8_t *block, size_t length);
    int64_t toTicks(int64_t pts) const;

    // reversewalk.cpp: backwards play.
    void startReverse(const Command &command);
    void reverseSearch(int64_t frame);
    void endReverseChunk(std::unique_lock<std::mutex> &lock);
    void reverseLanded(int64_t landed);
    void reverseNavPacket();
    Packet reverseChunkEnd() const;

    Shared &s;
    dvdnav_s *m_nav;
    const bool m_soundRouted;

    uint64_t m_generation = 0;
    /// A command has set the disc going (the first-play chain, a jump).
    bool m_going = false;
    bool m_ended = false;
    /// The navigator has a program chain (it has passed its first cell).
    bool m_navActive = false;
    /// After the disc's program ends the navigator has no position to search from.
    bool m_navStopped = false;
    /// A jump that has not reached its first cell yet; a stop before that cell means the
    /// disc's program had ended before the jump, which then has to start it afresh.
    std::optional<Command> m_jumpBeforeCell;
    bool m_jumpRestarted = false;
    /// A menu button was activated; its jump, if it makes one, comes as a hop.
    bool m_buttonJumpPending = false;
    /// The navigator holds a still or waits until told to go on; a jump must tell it first.
    bool m_held = false;
    int m_nops = 0;
    int m_title = 0;
    int m_fps = 25;
    int64_t m_vobuFrame = 0;
    int64_t m_vobuPts = NoTimestamp;
    int m_audioStream = 0;
    int m_spuStream = -1;
    SpuAssembler m_spuAssembler;
    uint64_t m_segment = 0;
    std::optional<DVDMenu> m_deferredMenu;
    /// A time seek in progress: search at the first NAV packet of the title, then check where
    /// the search landed before any data goes out.
    std::optional<Command> m_pendingSeek;
    bool m_searched = false;
    ReverseWalk m_reverse;
};

} // namespace stillmark::media::engine
