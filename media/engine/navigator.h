#pragma once

// The reader thread: pulls blocks and events from libdvdnav, carries out the facade's jumps,
// menus and button commands, holds stills, walks backwards unit by unit, and hands the
// demultiplexed video, sound and subpictures on.

#include <array>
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

inline constexpr int AudioStreams = 8;
inline constexpr int SubpictureStreams = 32;
/// The DVD-Video standard allows nine angles.
inline constexpr int MaxAngles = 9;

/// What a title offers: its sound tracks and subtitle streams with the numbers of their data
/// (audioData[i] belongs to audio[i]), and its angles.
struct StreamTable
{
    int title = 0;
    std::vector<StreamEntry> audio;
    std::vector<int> audioData;
    std::vector<StreamEntry> subtitles;
    std::vector<int> subtitleData;
    int angleCount = 1;
    int angle = 1;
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
    void onCellChange(int cell);
    void onNavPacket();
    /// Where the unit just read lies in the title, in frames.
    int64_t unitFrame() const;
    void onStop();
    void onReadError();
    void runMenu(DVDMenu menu);
    void adoptJump();
    void release();
    void disarmStill();
    void publishHighlight();
    Packet control(Packet::Kind kind) const;
    void endOfData(std::unique_lock<std::mutex> &lock);

    // streamchoice.cpp: sound tracks, subtitle streams and angles.
    void chooseStream(const Command &command);
    /// Tells libdvdnav the chosen angle when it has another (it may have forgotten it).
    void applyAngle();
    /// A new title starts: the choices of the last one go, the preferred languages apply.
    void startTitleStreams();
    /// Reads what the title being read offers into m_streamTable.
    void readStreamTable();
    /// The number in the data of a title's sound track or subtitle stream, or nothing when
    /// the title lacks it.
    std::optional<int> audioOnDisc(int number) const;
    std::optional<int> subtitleOnDisc(int number) const;
    /// Works out which streams play from the disc's and the user's choices and publishes them.
    void applyStreams();
    void resetSpuAssemblers();

    // demuxrouter.cpp: one block of the disc to the decoders.
    void routeBlock(const uint8_t *block, size_t length);
    /// The disc's data is scrambled and cannot be descrambled here.
    void markScrambled();
    /// Counts the unit just begun when it starts after the frame a paused player needs.
    void countUnitsPastNeed();
    /// Whether reading forwards has stopped moving on; if so, ends the reading and says why.
    bool stuckOnDamage();
    int64_t toTicks(int64_t pts) const;

    // seeklanding.cpp: the exact seek's search.
    /// The exact seek waits for the reader in the current jump.
    bool seekWithReader() const;
    void checkSeekLanding();
    /// The exact seek asked for an earlier start: the reader makes it in a new generation.
    Command restartSeekLocked();
    void failSeek();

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
    /// In a title's cells, where the current cell starts when libdvdnav's own count would be
    /// wrong (titles with angles).
    std::optional<int64_t> m_cellStart;
    /// The streams the disc chose, as libdvdnav reports them: the sound track (-1 for none)
    /// and the subpicture stream (-1 for none; bit 7: only its forced subpictures show).
    int m_discAudio = 0;
    int m_discSpu = -1;
    /// The title's streams the user (or a preferred language) chose instead, by title stream
    /// number; forgotten when another title starts.
    std::optional<int> m_chosenAudio;
    std::optional<int> m_chosenSubtitle;
    /// libdvdnav forgets the angle when it starts afresh after the end of the disc.
    std::optional<int> m_chosenAngle;
    StreamTable m_streamTable;
    /// The sound track routed to the sound thread (0 to 7, -1 for none).
    int m_audioStream = 0;
    std::array<SpuAssembler, SubpictureStreams> m_spuAssemblers;
    /// Media packs in a row marked scrambled: one alone is a damaged header, not a protected disc.
    int m_scrambledRun = 0;
    /// Units begun after the frame a paused player needs (the seek's target, else the frame
    /// shown); two of them end the reading until the player moves again.
    int m_unitsPastNeed = 0;
    /// Where the last unit began, and how many units in a row began there: a damaged
    /// navigation pack can send libdvdnav round the same unit for ever.
    static constexpr uint32_t NoUnitSector = UINT32_MAX;
    uint32_t m_lastUnitSector = NoUnitSector;
    int m_unitRepeats = 0;
    uint64_t m_segment = 0;
    std::optional<DVDMenu> m_deferredMenu;
    ReverseWalk m_reverse;
};

} // namespace stillmark::media::engine
