#pragma once

// Plain values the engine facade and its threads both speak: kept apart from the facade so the
// threads' code never depends on the class that owns them.

#include <cstdint>

namespace stillmark::media
{

enum class GraphState
{
    Stopped,
    Paused,
    Running
};

inline constexpr GraphState gsStopped = GraphState::Stopped;
inline constexpr GraphState gsPaused = GraphState::Paused;
inline constexpr GraphState gsRunning = GraphState::Running;

/// The disc's menus, as the DVD-Video standard numbers them from the title menu.
enum class DVDMenu
{
    Title = 0,
    Root,
    SubPicture,
    Audio,
    Angle,
    Chapter
};

/// Graph event: the disc has played to its end.
inline constexpr int EventEndOfDisc = 1;
/// Graph event: the disc's sound and pictures are scrambled (copy protection) and no
/// decryption library is installed; nothing of it is shown.
inline constexpr int EventScrambled = 2;
/// Graph event: playback was asked into a title whose navigation data is damaged (see
/// DamagedTitle); the title is not played, and playback stays as it was.
inline constexpr int EventDamaged = 3;

/// What became of the last Connect.
enum class DiscStatus
{
    /// No graph (never connected, or disconnected).
    NoGraph,
    /// The disc opened and its titles were read.
    Opened,
    /// The graph exists but no DVD-Video could be read at the input path.
    NotFound,
    /// The graph exists but the disc's navigation data is damaged: nothing of it is played.
    Damaged
};

/// Pictures counted since Connect.
struct EngineStatistics
{
    uint64_t framesDecoded = 0;
    uint64_t framesPresented = 0;
    uint64_t framesDropped = 0;
};

} // namespace stillmark::media
