/*
 * Checks the raw bytes of a DVD-Video disc's navigation files for counts, offsets and lengths that
 * lead outside their tables, and gathers what is wrong as readable text. checkNavigation drives
 * it: it loads the manager file and then each title set the titles name, passes them to
 * checkManagerIfo and checkTitleSetIfo, and joins the results per title. A structural fault is
 * thrown as a Fault from deep inside the helpers and caught in those two functions, where it
 * becomes the file's problem. A fault that matters only when a program chain plays is returned as
 * a string instead, so it can be held against single titles. Sector numbers count from the start
 * of the file, while offsets inside a table count from that table's start.
 */
#include "ifocheck.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "ifobytes.h"

namespace stillmark::media
{

namespace
{

using ifobytes::SectorSize;
// Sizes are in bytes. The header size doubles as the lowest offset at which a chain's own tables
// may begin.
constexpr size_t PgcHeaderSize = 236;
constexpr size_t CellPlaybackSize = 24;
constexpr size_t CellPositionSize = 4;
/// What libdvdread reads of each title set's attributes, whatever the record says.
constexpr size_t TitleSetAttributesSize = 542;
// Only this much of the text table is checked to be present; its contents are not looked at.
constexpr size_t TextDataHeaderSize = 20;

/// A fault that makes a whole file unsafe to hand to the library.
struct Fault
{
    std::string what;
};

// Being noreturn, it lets callers use the checked values straight after the test without an else
// branch.
[[noreturn]] void fault(std::string what)
{
    throw Fault { std::move(what) };
}

using ifobytes::Bytes;

/// A table's bytes: [start, end) of the file.
struct Table
{
    size_t start = 0;
    size_t end = 0;
    // Tables are built with at least 8 bytes, so callers can subtract the 8-byte header from this
    // size without wrapping below zero.
    size_t size() const { return end - start; }
};

/// A table at `sector` whose header holds its last byte (relative to its start) at offset 4.
/// `emptyLastByte` stands in for a last byte of 0, which some mastering tools leave unset.
Table sectorTable(const Bytes &b, uint32_t sector, const char *name, size_t emptyLastByte = 0)
{
    // Widened before multiplying, so that a large sector number does not wrap in 32 bits where
    // size_t is wider.
    const size_t start = size_t(sector) * SectorSize;
    if (!b.has(start, 8))
        fault(std::string(name) + " lies outside the file");
    size_t last = b.u32(start + 4);
    if (last == 0)
        last = emptyLastByte;
    // The last byte is inclusive and the header fills bytes 0 to 7, so 7 is the smallest value
    // possible: it describes a table of 8 bytes with no entries.
    if (last < 7 || !b.has(start, last + 1))
        fault(std::string(name) + " runs past the end of the file");
    return { start, start + last + 1 };
}

// Both digits are tested, not just the sum: 0x59 is 59 and passes for a maximum of 59, while 0x4A
// would add up to 50 but is refused because its low digit is 10.
bool bcdWithin(uint8_t value, int maximum)
{
    const int high = value >> 4;
    const int low = value & 0x0f;
    return high <= 9 && low <= 9 && high * 10 + low <= maximum;
}

// Expects a value that bcdWithin has accepted; other bytes would give a number without complaint.
int fromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

/// Why a playback time (hour, minute, second, rate and frame, BCD) is unusable, or empty.
/// `fps` (25 or 30, 0 for any) is the rate the video runs at; `sectors`, when not 0, bounds the
/// length: every second of video needs at least one sector of its own.
std::string timeProblem(const Bytes &b, size_t at, int fps, uint64_t sectors)
{
    const uint8_t hour = b.u8(at);
    const uint8_t minute = b.u8(at + 1);
    const uint8_t second = b.u8(at + 2);
    const uint8_t frame = b.u8(at + 3);
    // An all-zero time counts as no time given. It has to leave here, because its rate bits are
    // zero too and the rate test below would refuse it.
    if ((hour | minute | second | frame) == 0)
        return {};
    // The top two bits of the frame byte carry the rate and the low six the frame number in BCD:
    // 0x52 has top bits 1, so it means frame 12 at 25 a second.
    const int rate = frame >> 6 == 1 ? 25 : frame >> 6 == 3 ? 30 : 0;
    if (rate == 0)
        return "a playback time names no frame rate";
    if (fps != 0 && rate != fps)
        return "a playback time counts " + std::to_string(rate) + " frames a second in video of " + std::to_string(fps);
    if (!bcdWithin(hour, 99) || !bcdWithin(minute, 59) || !bcdWithin(second, 59) || !bcdWithin(frame & 0x3f, rate - 1))
        return "a playback time is no valid time";
    // Frames are left out of the sum. The bound below allows one second of slack: a cell of 10
    // sectors may claim up to 11 seconds, and 12 is refused.
    const uint64_t seconds = (uint64_t(fromBcd(hour)) * 60 + fromBcd(minute)) * 60 + fromBcd(second);
    if (sectors != 0 && seconds > sectors + 1)
        return "a cell lasts longer than its data could hold";
    return {};
}

/// Checks the program chain at `pgc`, which must lie in [.., end). Throws for faults the
/// library trips over while reading; returns faults that only bite when the chain plays.
std::string checkPgc(const Bytes &b, size_t pgc, size_t end, int fps)
{
    // Testing pgc > end first keeps the subtraction from wrapping when the chain's offset lies
    // beyond the table.
    if (pgc > end || end - pgc < PgcHeaderSize)
        fault("a program chain runs past its table");
    const uint32_t programs = b.u8(pgc + 2);
    const uint32_t cells = b.u8(pgc + 3);
    if (programs > cells)
        fault("a program chain has more programs than cells");
    // Each part the header points to must lie after the header and inside the table.
    auto part = [&](uint32_t count, size_t at, size_t entrySize, const char *name) -> size_t {
        // A part with no entries may have any offset, as nothing is read through it; the 0
        // returned is then never used, because the loops over that part do not run. Otherwise the
        // offset is tested before end - pgc - offset is formed, and dividing the room by the entry
        // size avoids a product that could overflow.
        const size_t offset = b.u16(pgc + at);
        if (count == 0)
            return 0;
        if (offset < PgcHeaderSize || pgc + offset > end || (end - pgc - offset) / entrySize < count)
            fault(std::string("the ") + name + " of a program chain lies outside its table");
        return pgc + offset;
    };
    uint32_t cellCommands = 0;
    // Offset 0 means the chain has no commands. cellCommands then stays 0, and a cell that names
    // any command is refused further down.
    if (const size_t commands = b.u16(pgc + 0xe4); commands != 0) {
        if (commands < PgcHeaderSize || pgc + commands > end || end - pgc - commands < 8)
            fault("the command table of a program chain lies outside its table");
        const size_t at = pgc + commands;
        // Three counts share one run of 8-byte commands after an 8-byte header, so it is their sum
        // that must fit: 2, 1 and 3 commands need 8 + 48 bytes.
        const uint32_t total = b.u16(at) + b.u16(at + 2) + b.u16(at + 4);
        if (total > 255 || (end - at - 8) / 8 < total)
            fault("the command table of a program chain holds more commands than fit");
        // The third count is the cells' own; command numbers in the cell table are held against
        // it, not against the total.
        cellCommands = b.u16(at + 4);
    }
    const size_t map = part(programs, 0xe6, 1, "program map");
    const size_t playback = part(cells, 0xe8, CellPlaybackSize, "cell table");
    part(cells, 0xea, CellPositionSize, "cell position table");

    // From here on faults are returned, not thrown, since the tables are now known to lie in
    // bounds. No sector count bounds the whole chain's time; that is done cell by cell.
    if (auto problem = timeProblem(b, pgc + 4, fps, 0); !problem.empty())
        return problem;
    if (cells > 0 && programs == 0)
        return "a program chain has cells but no programs";
    // Cells are numbered from 1, so starting at 0 lets the first program enter at cell 1. The
    // entries must rise strictly: 1, 3, 5 passes, while 1, 3, 3 does not.
    uint32_t previous = 0;
    for (uint32_t i = 0; i < programs; ++i) {
        const uint32_t entry = b.u8(map + i);
        if (entry == 0 || entry > cells)
            return "a program map names cell " + std::to_string(entry) + " of " + std::to_string(cells);
        if (entry <= previous)
            return "a program map does not rise";
        previous = entry;
    }
    for (uint32_t i = 0; i < cells; ++i) {
        const size_t cell = playback + i * CellPlaybackSize;
        // Command numbers start at 1; a 0 means no command and passes even in a chain without any.
        if (b.u8(cell + 3) > cellCommands)
            return "a cell names a command the chain lacks";
        const uint32_t first = b.u32(cell + 8);
        const uint32_t lastUnit = b.u32(cell + 16);
        const uint32_t last = b.u32(cell + 20);
        // This order must be settled before the time check, where last - first + 1 is the cell's
        // inclusive sector count and would wrap if last came before first.
        if (first > lastUnit || lastUnit > last)
            return "a cell's sectors are out of order";
        if (auto problem = timeProblem(b, cell + 4, fps, uint64_t(last) - first + 1); !problem.empty())
            return problem;
    }
    return {};
}

/// Checks a table of program chains; returns each chain's play-time fault (empty if none).
std::vector<std::string> checkPgcTable(const Bytes &b, const Table &table, int fps, const char *name)
{
    // After the 8-byte header come 8-byte entries whose second half is the chain's offset. The
    // result keeps one string per chain in table order, so chain number n is found at index n - 1.
    const size_t count = b.u16(table.start);
    if ((table.size() - 8) / 8 < count)
        fault(std::string(name) + " holds more program chains than fit");
    std::vector<std::string> problems;
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = b.u32(table.start + 8 + i * 8 + 4);
        // Only the lower bound is tested here: with 3 chains the first may start at byte 32. An
        // offset past the end is caught by checkPgc.
        if (offset < 8 + count * 8)
            fault(std::string(name) + " points into its own header");
        problems.push_back(checkPgc(b, table.start + offset, table.end, fps));
    }
    return problems;
}

/// Menus (a table of language units, each a table of program chains). The disc's own
/// programs may enter any menu at any time, so a fault in one is a fault of the file.
void checkMenus(const Bytes &b, uint32_t sector)
{
    // Sector 0 stands for an absent table here and in the other helpers that take a sector; a
    // table that must exist is tested for 0 by the caller.
    if (sector == 0)
        return;
    const Table table = sectorTable(b, sector, "the menu table");
    const size_t units = b.u16(table.start);
    if (units > 99 || (table.size() - 8) / 8 < units)
        fault("the menu table holds more languages than fit");
    for (size_t i = 0; i < units; ++i) {
        const size_t offset = b.u32(table.start + 8 + i * 8 + 4);
        // The unit's own 8-byte header must fit before its last byte is read from it.
        if (offset < 8 + units * 8 || offset > table.size() || table.size() - offset < 8)
            fault("a menu language lies outside the menu table");
        const size_t start = table.start + offset;
        // This length counts from the unit's start, not the table's, so it is compared with the
        // room left after that start.
        const size_t last = b.u32(start + 4);
        if (last < 7 || table.end - start < last + 1)
            fault("a menu language runs past the menu table");
        // Rate 0 accepts either frame rate. The faults checkPgcTable only returns are thrown here,
        // which makes them count against the whole file.
        for (const std::string &problem : checkPgcTable(b, { start, start + last + 1 }, 0, "a menu language")) {
            if (!problem.empty())
                fault("a menu: " + problem);
        }
    }
}

// Only the table's extent is checked; its entries are not examined.
void checkCellAddresses(const Bytes &b, uint32_t sector)
{
    if (sector != 0)
        sectorTable(b, sector, "the cell address table");
}

// This map has a 4-byte header with the last byte at offset 0, so sectorTable, which looks at
// offset 4, does not fit it. The smallest last byte is therefore 3.
void checkUnitMap(const Bytes &b, uint32_t sector)
{
    if (sector == 0)
        return;
    const size_t start = size_t(sector) * SectorSize;
    const size_t last = b.u32(start);
    if (!b.has(start, 4) || last < 3 || !b.has(start, last + 1))
        fault("the unit address map runs past the end of the file");
}

void checkTimeMaps(const Bytes &b, uint32_t sector)
{
    if (sector == 0)
        return;
    const Table table = sectorTable(b, sector, "the time map table");
    const size_t count = b.u16(table.start);
    if ((table.size() - 8) / 4 < count)
        fault("the time map table holds more maps than fit");
    for (size_t i = 0; i < count; ++i) {
        // Each map is a 4-byte header, with its entry count at offset 2, followed by 4-byte
        // entries. The header must be known to fit before the count is read, so the order of the
        // conditions matters.
        const size_t offset = b.u32(table.start + 8 + i * 4);
        if (offset > table.size() || table.size() - offset < 4
            || (table.size() - offset - 4) / 4 < b.u16(table.start + offset + 2))
            fault("a time map runs past its table");
    }
}

void checkParentalTable(const Bytes &b, uint32_t sector)
{
    if (sector == 0)
        return;
    const Table table = sectorTable(b, sector, "the parental table");
    const size_t countries = b.u16(table.start);
    const size_t sets = b.u16(table.start + 2);
    if (countries > 99 || sets > 99 || (table.size() - 8) / 8 < countries)
        fault("the parental table holds more entries than fit");
    // Each country has eight levels, each a row of 16-bit values with one more than the number of
    // sets: 3 sets make 8 * 4 * 2 = 64 bytes.
    const size_t levels = 8 * (sets + 1) * 2;
    for (size_t i = 0; i < countries; ++i) {
        const size_t offset = b.u16(table.start + 8 + i * 8 + 4);
        if (offset > table.size() || table.size() - offset < levels)
            fault("a country's parental levels run past their table");
    }
}

void checkSetAttributes(const Bytes &b, uint32_t sector)
{
    if (sector == 0)
        return;
    const Table table = sectorTable(b, sector, "the title set attribute table");
    const size_t count = b.u16(table.start);
    if (count > 99 || (table.size() - 8) / 4 < count)
        fault("the title set attribute table holds more entries than fit");
    for (size_t i = 0; i < count; ++i) {
        // The record's first 8 bytes must lie in the table, but its full size is measured against
        // the file, because the library reads that much even when the record or table is shorter.
        const size_t offset = b.u32(table.start + 8 + i * 4);
        if (offset > table.size() || table.size() - offset < 8 || !b.has(table.start + offset, TitleSetAttributesSize))
            fault("a title set's attributes lie outside their table");
    }
}

/// The fixed header of both kinds of file: identifier and the end of the header area.
void checkHeader(const Bytes &b, const char *identifier)
{
    if (b.size() < SectorSize)
        fault("the file is too short");
    // Exactly 12 characters are compared, so the identifier passed in must have at least that
    // many; its terminating zero is not part of the test.
    for (size_t i = 0; i < 12; ++i) {
        if (b.u8(i) != uint8_t(identifier[i]))
            fault("the file is no DVD-Video navigation file");
    }
}

} // namespace

// An empty problem in the result means the file passed. After a fault the title list is emptied,
// so callers never see one that was only partly checked.
ManagerCheck checkManagerIfo(std::span<const uint8_t> file)
{
    ManagerCheck result;
    const Bytes b(file);
    try {
        checkHeader(b, "DVDVIDEO-VMG");
        result.titleSets = int(b.u16(0x3e));
        if (result.titleSets < 1 || result.titleSets > 99)
            fault("the disc names " + std::to_string(result.titleSets) + " title sets");
        const size_t headerLast = b.u32(0x80);
        if (headerLast < 341 || !b.has(0, headerLast + 1))
            fault("the header runs past the end of the file");
        // This is a byte offset into the header, not a sector, and the chain must end inside the
        // header area. A play-time fault is thrown as well, since this chain belongs to no single
        // title.
        if (const size_t firstPlay = b.u32(0x84); firstPlay != 0) {
            if (firstPlay >= headerLast)
                fault("the first-play chain lies outside the header");
            if (auto problem = checkPgc(b, firstPlay, headerLast + 1, 0); !problem.empty())
                fault("the first-play chain: " + problem);
        }

        const uint32_t titleSector = b.u32(0xc4);
        if (titleSector == 0)
            fault("the disc has no title table");
        // The count is read ahead of sectorTable to supply a length when the file leaves it unset:
        // 3 titles take 8 + 36 bytes, so the last byte is 3 * 12 + 7 = 43. If the sector lies
        // outside the file, Bytes gives 0 and sectorTable then refuses it.
        const size_t declared = b.u16(titleSector * SectorSize);
        const Table titles = sectorTable(b, titleSector, "the title table", declared * 12 + 7);
        if (declared < 1 || declared > 99 || (titles.size() - 8) / 12 < declared)
            fault("the title table holds " + std::to_string(declared) + " titles");
        // Every entry is kept, even an odd one, because checkNavigation takes a title's number
        // from its position in this list.
        for (size_t i = 0; i < declared; ++i) {
            const size_t entry = titles.start + 8 + i * 12;
            result.titles.push_back(
                { int(b.u8(entry + 6)), int(b.u8(entry + 7)), int(b.u8(entry + 1)), int(b.u16(entry + 2)) });
        }

        checkMenus(b, b.u32(0xc8));
        checkParentalTable(b, b.u32(0xcc));
        checkSetAttributes(b, b.u32(0xd0));
        if (const uint32_t text = b.u32(0xd4); text != 0 && !b.has(size_t(text) * SectorSize, TextDataHeaderSize))
            fault("the text table lies outside the file");
        checkCellAddresses(b, b.u32(0xd8));
        checkUnitMap(b, b.u32(0xdc));
    } catch (const Fault &f) {
        result.problem = f.what;
        result.titles.clear();
    }
    return result;
}

// Chains are checked before chapters, because the chapters are judged by the faults found in the
// chains they name.
TitleSetCheck checkTitleSetIfo(std::span<const uint8_t> file)
{
    TitleSetCheck result;
    const Bytes b(file);
    try {
        checkHeader(b, "DVDVIDEO-VTS");
        if (!b.has(0, size_t(b.u32(0x80)) + 1))
            fault("the header runs past the end of the file");
        const uint8_t video = b.u8(0x200);
        // Bits 4 and 5 choose the rate that the chains' times must match: 0x50 gives 1 and so 25
        // frames a second, 0x40 gives 0 and so 30.
        const int standard = (video >> 4) & 3;
        if (video >> 6 > 1 || standard > 1)
            fault("the video attributes name a reserved format");
        const int fps = standard == 1 ? 25 : 30;
        if (b.u16(0x202) > 8 || b.u16(0x254) > 32)
            fault("the title set names more streams than a disc may carry");

        const uint32_t chainSector = b.u32(0xcc);
        if (chainSector == 0)
            fault("the title set has no program chains");
        const Table chains = sectorTable(b, chainSector, "the program chain table");
        // Play-time faults are kept per chain, so a bad chain spoils only the titles whose
        // chapters use it and not the whole set.
        const std::vector<std::string> chainProblems = checkPgcTable(b, chains, fps, "the program chain table");
        if (chainProblems.empty())
            fault("the title set has no program chains");

        const uint32_t partSector = b.u32(0xc8);
        if (partSector == 0)
            fault("the title set has no chapter table");
        // Read early for the same reason as the manager's title count, here with 4-byte entries: 5
        // titles give a last byte of 27.
        const size_t declared = b.u16(partSector * SectorSize);
        const Table parts = sectorTable(b, partSector, "the chapter table", declared * 4 + 7);
        if (declared < 1 || declared > 99 || (parts.size() - 8) / 4 < declared)
            fault("the chapter table holds " + std::to_string(declared) + " titles");
        std::vector<size_t> offsets;
        for (size_t i = 0; i < declared; ++i) {
            offsets.push_back(b.u32(parts.start + 8 + i * 4));
            // Offsets may repeat but not fall, and must lie past the offset list itself. That
            // keeps the subtraction below from wrapping; a repeated offset gives a title with no
            // chapters.
            if (offsets.back() < 8 + declared * 4 || offsets.back() > parts.size()
                || (i > 0 && offsets.back() < offsets[i - 1]))
                fault("the chapter table's title offsets do not rise inside it");
        }
        for (size_t i = 0; i < declared; ++i) {
            // No chapter count is stored, so it follows from the gap to the next title, or to the
            // table's end for the last one. Offsets 16 and 28 in a table of 36 bytes give 3 and 2
            // chapters.
            const size_t next = i + 1 < declared ? offsets[i + 1] : parts.size();
            const int count = int((next - offsets[i]) / 4);
            result.parts.push_back(count);
            const int title = int(i + 1);
            // The loop ends at a title's first faulty chapter, so that is the fault reported.
            for (int p = 0; p < count && !result.titleProblems.contains(title); ++p) {
                const size_t at = parts.start + offsets[i] + size_t(p) * 4;
                const uint32_t chain = b.u16(at);
                const uint32_t program = b.u16(at + 2);
                std::string problem;
                // The chain number must be in range before it indexes chainProblems, and before
                // the last test follows the chain's offset to read its program count.
                if (chain < 1 || chain > chainProblems.size())
                    problem = "chapter " + std::to_string(p + 1) + " names a program chain the set lacks";
                else if (!chainProblems[chain - 1].empty())
                    problem = chainProblems[chain - 1];
                else if (program < 1
                    || program > b.u8(chains.start + b.u32(chains.start + 8 + (chain - 1) * 8 + 4) + 2))
                    problem = "chapter " + std::to_string(p + 1) + " names a program its chain lacks";
                if (!problem.empty())
                    result.titleProblems[title] = problem;
            }
        }

        checkMenus(b, b.u32(0xd0));
        checkTimeMaps(b, b.u32(0xd4));
        checkCellAddresses(b, b.u32(0xd8));
        checkUnitMap(b, b.u32(0xdc));
        // The helpers accept sector 0 as an absent table, so these two, which a title set must
        // have, are tested first.
        if (b.u32(0xe0) == 0 || b.u32(0xe4) == 0)
            fault("the title set has no address tables");
        checkCellAddresses(b, b.u32(0xe0));
        checkUnitMap(b, b.u32(0xe4));
    } catch (const Fault &f) {
        result.problem = f.what;
        // Chapters and title faults may already be filled in when a later table fails; they are
        // dropped so that only the file's problem remains.
        result.parts.clear();
        result.titleProblems.clear();
    }
    return result;
}

// Asks the loader for file 0 as the manager and for the title sets by number, each as primary and
// backup. Disc-wide faults end the check early; all others are recorded under the title's number,
// counted from 1.
NavigationCheck checkNavigation(const IfoLoader &load)
{
    NavigationCheck result;
    std::optional<ManagerCheck> manager;
    for (bool backup : { false, true }) {
        const auto bytes = load(0, backup);
        if (!bytes)
            continue;
        ManagerCheck check = checkManagerIfo(*bytes);
        // Either copy can condemn the disc, even when the other one passed, while a copy that does
        // not load is merely skipped.
        if (!check.problem.empty()) {
            result.discProblem = std::string(backup ? "VIDEO_TS.BUP: " : "VIDEO_TS.IFO: ") + check.problem;
            return result;
        }
        // The primary comes first, so its values are used when both copies pass.
        if (!manager)
            manager = std::move(check);
    }
    if (!manager) {
        result.discProblem = "VIDEO_TS.IFO cannot be read";
        return result;
    }
    result.titles = manager->titles;

    std::map<int, TitleSetCheck> sets;
    // Titles may share a set, and collecting the numbers first means each set is loaded and
    // checked once. Numbers out of range are left out here and reported in the last loop, where
    // the lookup finds nothing.
    std::set<int> named;
    for (const TitleEntry &entry : manager->titles) {
        if (entry.titleSet >= 1 && entry.titleSet <= manager->titleSets)
            named.insert(entry.titleSet);
    }
    for (int set : named) {
        char name[16];
        std::optional<TitleSetCheck> chosen;
        for (bool backup : { false, true }) {
            const auto bytes = load(set, backup);
            if (!bytes)
                continue;
            TitleSetCheck check = checkTitleSetIfo(*bytes);
            // The set number is at most 99, so a name such as VTS_03_0.BUP takes 12 characters and
            // its terminator, which fits the buffer.
            std::snprintf(name, sizeof name, "VTS_%02d_0.%s", set, backup ? "BUP" : "IFO");
            if (!check.problem.empty()) {
                check.problem = std::string(name) + ": " + check.problem;
                // A faulty backup replaces a primary that passed, so the set is reported as
                // damaged.
                chosen = std::move(check);
                break;
            }
            if (!chosen)
                chosen = std::move(check);
        }
        // Neither copy could be loaded, so an otherwise empty result carries the reason on to the
        // titles of this set.
        if (!chosen) {
            chosen.emplace();
            std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", set);
            chosen->problem = std::string(name) + " cannot be read";
        }
        sets[set] = std::move(*chosen);
    }

    for (size_t i = 0; i < manager->titles.size(); ++i) {
        const TitleEntry &entry = manager->titles[i];
        const int title = int(i + 1);
        std::string problem;
        // The order of the tests below matters: the set must be found before its results are read,
        // and the title's number within the set must be in range before it indexes parts. The
        // first fault that applies is the one reported.
        const auto set = sets.find(entry.titleSet);
        if (set == sets.end())
            problem = "the title names title set " + std::to_string(entry.titleSet) + " of "
                + std::to_string(manager->titleSets);
        else if (entry.angles < 1 || entry.angles > 9)
            problem = "the title has " + std::to_string(entry.angles) + " angles";
        else if (!set->second.problem.empty())
            problem = set->second.problem;
        else if (entry.titleInSet < 1 || size_t(entry.titleInSet) > set->second.parts.size())
            problem = "the title names a title its set lacks";
        else if (set->second.parts[size_t(entry.titleInSet - 1)] < entry.parts)
            problem = "the title has more chapters than its title set holds";
        else if (const auto found = set->second.titleProblems.find(entry.titleInSet);
                 found != set->second.titleProblems.end())
            problem = found->second;
        // Titles without a fault get no entry, so absence from the map means that nothing was
        // found against them.
        if (!problem.empty())
            result.titleProblems[title] = problem;
    }
    return result;
}

} // namespace stillmark::media
