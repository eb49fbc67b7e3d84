// The IFO fields an angle block needs, changed in place. Offsets follow the DVD-Video layout as
// libdvdread reads it: big-endian numbers, tables found through sector numbers in the header.

#include "angleblock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

constexpr size_t SectorSize = 2048;
constexpr size_t PgcCellPlaybackOffset = 232;
constexpr size_t CellPlaybackSize = 24;
constexpr uint8_t AngleBlockType = 1 << 4;
constexpr uint8_t FirstCell = 1 << 6;
constexpr uint8_t InBlockCell = 2 << 6;
constexpr uint8_t LastCell = 3 << 6;

std::optional<Bytes> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

/// Reads a big-endian number of `size` bytes at `at`; nothing when it lies past the end.
std::optional<uint32_t> readNumber(const Bytes &bytes, size_t at, size_t size)
{
    if (at + size > bytes.size())
        return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

bool hasIdentifier(const Bytes &bytes, const char *identifier)
{
    const std::string id(identifier);
    return bytes.size() >= id.size() && std::equal(id.begin(), id.end(), bytes.begin());
}

std::string vtsName(int titleSet, const char *extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, extension);
    return name;
}

/// The title set and its title number of `title`, from the VMG's title table; with `angles`,
/// also records that many angles for the title.
std::string patchVmg(Bytes &vmg, int title, std::optional<int> angles, int &titleSet, int &vtsTitle)
{
    if (!hasIdentifier(vmg, "DVDVIDEO-VMG"))
        return "not a VMG";
    const auto tableSector = readNumber(vmg, 0xc4, 4);
    if (!tableSector)
        return "no title table";
    const size_t table = size_t(*tableSector) * SectorSize;
    const auto titles = readNumber(vmg, table, 2);
    if (!titles || title < 1 || title > int(*titles))
        return "no such title";
    const size_t entry = table + 8 + 12 * size_t(title - 1);
    if (entry + 12 > vmg.size())
        return "title entry beyond the file";
    titleSet = vmg[entry + 6];
    vtsTitle = vmg[entry + 7];
    if (angles)
        vmg[entry + 1] = uint8_t(*angles);
    return {};
}

/// Marks every cell of the title's first program chain as one angle block and gives the chain
/// the length of one cell. `cells` receives their number.
std::string patchVts(Bytes &vts, int vtsTitle, int &cells)
{
    if (!hasIdentifier(vts, "DVDVIDEO-VTS"))
        return "not a VTS";
    const auto pttSector = readNumber(vts, 0xc8, 4);
    const auto pgcitSector = readNumber(vts, 0xcc, 4);
    if (!pttSector || !pgcitSector)
        return "no part or program chain table";
    if (vtsTitle < 1)
        return "no such title in the title set";
    const size_t ptt = size_t(*pttSector) * SectorSize;
    const auto titleOffset = readNumber(vts, ptt + 8 + 4 * size_t(vtsTitle - 1), 4);
    if (!titleOffset)
        return "no parts for the title";
    const auto pgcNumber = readNumber(vts, ptt + *titleOffset, 2);
    const size_t pgcit = size_t(*pgcitSector) * SectorSize;
    const auto pgcCount = readNumber(vts, pgcit, 2);
    if (!pgcNumber || !pgcCount || *pgcNumber < 1 || *pgcNumber > *pgcCount)
        return "the title's program chain is missing";
    const auto pgcOffset = readNumber(vts, pgcit + 8 + 8 * size_t(*pgcNumber - 1) + 4, 4);
    if (!pgcOffset)
        return "no program chain entry";
    const size_t pgc = pgcit + *pgcOffset;
    const auto cellCount = readNumber(vts, pgc + 3, 1);
    const auto playbackOffset = readNumber(vts, pgc + PgcCellPlaybackOffset, 2);
    if (!cellCount || !playbackOffset || *cellCount < 2)
        return "an angle block needs two cells at least";
    const size_t first = pgc + *playbackOffset;
    if (first + CellPlaybackSize * *cellCount > vts.size())
        return "cell table beyond the file";
    cells = int(*cellCount);
    for (int cell = 0; cell < cells; ++cell) {
        uint8_t *flags = &vts[first + CellPlaybackSize * size_t(cell)];
        const uint8_t mode = cell == 0 ? FirstCell : cell == cells - 1 ? LastCell : InBlockCell;
        // The low bits (seamless play, interleaving, discontinuity) stay as authored.
        *flags = uint8_t((*flags & 0x0f) | mode | AngleBlockType);
        if (!std::equal(flags + 4, flags + 8, &vts[first + 4]))
            return "the angles differ in length";
    }
    // The chain plays one angle: as long as one of its cells.
    std::copy_n(&vts[first + 4], 4, &vts[pgc + 4]);
    return {};
}

} // namespace

std::string makeAngleBlock(const std::string &videoTs, int title)
{
    const std::string folder = videoTs + "/";
    auto vmgIfo = readFile(folder + "VIDEO_TS.IFO");
    if (!vmgIfo)
        return "cannot read " + folder + "VIDEO_TS.IFO";
    int titleSet = 0;
    int vtsTitle = 0;
    if (std::string error = patchVmg(*vmgIfo, title, std::nullopt, titleSet, vtsTitle); !error.empty())
        return "VIDEO_TS.IFO: " + error;

    int cells = 0;
    for (const char *extension : { "IFO", "BUP" }) {
        const std::string path = folder + vtsName(titleSet, extension);
        auto vts = readFile(path);
        if (!vts)
            return "cannot read " + path;
        if (std::string error = patchVts(*vts, vtsTitle, cells); !error.empty())
            return path + ": " + error;
        if (!writeFile(path, *vts))
            return "cannot write " + path;
    }
    for (const char *name : { "VIDEO_TS.IFO", "VIDEO_TS.BUP" }) {
        auto vmg = readFile(folder + name);
        if (!vmg)
            return "cannot read " + folder + name;
        if (std::string error = patchVmg(*vmg, title, cells, titleSet, vtsTitle); !error.empty())
            return std::string(name) + ": " + error;
        if (!writeFile(folder + name, *vmg))
            return "cannot write " + folder + name;
    }
    return {};
}
