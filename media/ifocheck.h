#pragma once

// Structural check of a disc's navigation files (VIDEO_TS.IFO, VTS_xx_0.IFO and their backups),
// made on their bytes before libdvdread or libdvdnav parse them: both trust the counts and
// offsets they read and crash on crafted ones. Pure code without any library, so that it can
// be fuzzed and run in a few hundred microseconds per disc.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stillmark::media
{

/// One entry of the manager's title table, as far as the check needs it.
struct TitleEntry
{
    int titleSet = 0;
    /// The title's number within its title set (1-based).
    int titleInSet = 0;
    int angles = 0;
    int parts = 0;
};

struct ManagerCheck
{
    /// Empty when the file is sound; else why not (English, for logs).
    std::string problem;
    int titleSets = 0;
    std::vector<TitleEntry> titles;
};

struct TitleSetCheck
{
    /// A fault anywhere the library parses on opening the file: every title of the set is out.
    std::string problem;
    /// Parts (chapters) of each title of the set, indexed by the title's number in the set - 1.
    std::vector<int> parts;
    /// Faults that only bite when a title plays, by the title's number within the set.
    std::map<int, std::string> titleProblems;
};

/// Checks the bytes of a VIDEO_TS.IFO (or .BUP).
ManagerCheck checkManagerIfo(std::span<const uint8_t> file);
/// Checks the bytes of a VTS_xx_0.IFO (or .BUP).
TitleSetCheck checkTitleSetIfo(std::span<const uint8_t> file);

/// The bytes of a navigation file: title set 0 is the manager; nullopt when the file is
/// missing or unreadable.
using IfoLoader = std::function<std::optional<std::vector<uint8_t>>(int titleSet, bool backup)>;

struct NavigationCheck
{
    /// Empty when the manager file is sound; else the disc cannot be opened at all.
    std::string discProblem;
    /// Titles of the disc (1-based) that must not be played, and why.
    std::map<int, std::string> titleProblems;
    /// The manager's title table, in title order (empty when the manager is not sound).
    std::vector<TitleEntry> titles;

    bool discSound() const { return discProblem.empty(); }
    bool titleSound(int title) const { return !titleProblems.contains(title); }
};

/// Checks the manager file and every title set it names. A file and its backup must both be
/// sound where both exist (the library falls back to the backup on its own).
NavigationCheck checkNavigation(const IfoLoader &load);

} // namespace stillmark::media
