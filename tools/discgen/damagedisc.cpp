// stillmark-damagedisc: damages a copy of a test disc the way scratches, bad rips and crafted
// images do, for the tests that check a player survives them. Works in place.
//
//   stillmark-damagedisc RECIPE VIDEO_TS_FOLDER
//
// Navigation recipes write the same damage into an IFO and its backup:
//   title-table-past-end     VIDEO_TS: the title table's last byte lies far past the file
//   first-play-commands      VIDEO_TS: the first-play chain's command table runs past the header
//   chain-past-table         VTS_02: program chain 1 starts past its table
//   cells-past-table         VTS_02: program chain 1 claims 200 cells
//   reserved-video-format    VTS_02: the video attributes name a reserved standard
//   program-map-zero         VTS_01: program chain 3's program map holds 0
//   program-map-falling      VTS_01: program chain 2's program map falls
//   cell-time-ff             VTS_01: program chain 3's cell time is 0xFF bytes
//   cell-time-99h            VTS_01: program chain 1's cell lasts 99 hours
//   title-set-out-of-range   VIDEO_TS: title 3 names title set 7
//   chapters-beyond-set      VIDEO_TS: title 1 claims 50 chapters
// Data recipes change VTS_01_1.VOB:
//   flip-bits                one bit flipped in every 500 bytes (fixed seed)
//   truncate                 the file cut to 60 % of its length
//   zero-nav                 the navigation data of every NAV pack zeroed

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr size_t SectorSize = 2048;

uint32_t get16(const Bytes &b, size_t at)
{
    return uint32_t(b.at(at)) << 8 | b.at(at + 1);
}

uint32_t get32(const Bytes &b, size_t at)
{
    return get16(b, at) << 16 | get16(b, at + 2);
}

void put16(Bytes &b, size_t at, uint32_t value)
{
    b.at(at) = uint8_t(value >> 8);
    b.at(at + 1) = uint8_t(value);
}

void put32(Bytes &b, size_t at, uint32_t value)
{
    put16(b, at, value >> 16);
    put16(b, at + 2, value);
}

/// Byte offset of program chain `chain` (1-based) of a title set file.
size_t chainAt(const Bytes &vts, int chain)
{
    const size_t table = size_t(get32(vts, 0xcc)) * SectorSize;
    return table + get32(vts, table + 8 + size_t(chain - 1) * 8 + 4);
}

size_t firstCellAt(const Bytes &vts, int chain)
{
    const size_t pgc = chainAt(vts, chain);
    return pgc + get16(vts, pgc + 0xe8);
}

size_t programMapAt(const Bytes &vts, int chain)
{
    const size_t pgc = chainAt(vts, chain);
    return pgc + get16(vts, pgc + 0xe6);
}

/// Byte offset of entry `title` (1-based) of the manager's title table.
size_t titleAt(const Bytes &vmg, int title)
{
    return size_t(get32(vmg, 0xc4)) * SectorSize + 8 + size_t(title - 1) * 12;
}

struct Recipe
{
    const char *file;
    std::function<void(Bytes &)> damage;
};

const std::map<std::string, Recipe> &navigationRecipes()
{
    static const std::map<std::string, Recipe> recipes {
        { "title-table-past-end",
            { "VIDEO_TS", [](Bytes &b) { put32(b, size_t(get32(b, 0xc4)) * SectorSize + 4, 0x00ffff00); } } },
        { "first-play-commands",
            { "VIDEO_TS",
                [](Bytes &b) {
                    const size_t pgc = get32(b, 0x84);
                    // Commands start near the end of the header and claim 200 pre-commands.
                    const size_t commands = get32(b, 0x80) + 1 - pgc - 8;
                    put16(b, pgc + 0xe4, uint32_t(commands));
                    put16(b, pgc + commands, 200);
                    put16(b, pgc + commands + 6, 200 * 8 + 7);
                } } },
        { "chain-past-table",
            { "VTS_02",
                [](Bytes &b) {
                    const size_t table = size_t(get32(b, 0xcc)) * SectorSize;
                    put32(b, table + 12, get32(b, table + 4) + 0x4000);
                } } },
        { "cells-past-table", { "VTS_02", [](Bytes &b) { b.at(chainAt(b, 1) + 3) = 200; } } },
        { "reserved-video-format", { "VTS_02", [](Bytes &b) { b.at(0x200) = uint8_t((b.at(0x200) & 0xcf) | 0x20); } } },
        { "program-map-zero", { "VTS_01", [](Bytes &b) { b.at(programMapAt(b, 3)) = 0; } } },
        { "program-map-falling",
            { "VTS_01",
                [](Bytes &b) {
                    const size_t map = programMapAt(b, 2);
                    std::swap(b.at(map + 1), b.at(map + 2));
                } } },
        { "cell-time-ff",
            { "VTS_01",
                [](Bytes &b) {
                    for (size_t i = 4; i < 8; ++i)
                        b.at(firstCellAt(b, 3) + i) = 0xff;
                } } },
        { "cell-time-99h", { "VTS_01", [](Bytes &b) { b.at(firstCellAt(b, 1) + 4) = 0x99; } } },
        { "title-set-out-of-range", { "VIDEO_TS", [](Bytes &b) { b.at(titleAt(b, 3) + 6) = 7; } } },
        { "chapters-beyond-set", { "VIDEO_TS", [](Bytes &b) { put16(b, titleAt(b, 1) + 2, 50); } } },
    };
    return recipes;
}

bool readFile(const fs::path &path, Bytes &bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return bool(in) || in.eof();
}

bool writeFile(const fs::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool damageNavigation(const Recipe &recipe, const fs::path &folder)
{
    for (const char *extension : { ".IFO", ".BUP" }) {
        const std::string base = recipe.file == std::string("VIDEO_TS") ? "VIDEO_TS" : std::string(recipe.file) + "_0";
        const fs::path path = folder / (base + extension);
        Bytes bytes;
        if (!readFile(path, bytes) || bytes.empty())
            return false;
        recipe.damage(bytes);
        if (!writeFile(path, bytes))
            return false;
    }
    return true;
}

bool damageData(const std::string &recipe, const fs::path &folder)
{
    const fs::path path = folder / "VTS_01_1.VOB";
    Bytes bytes;
    if (!readFile(path, bytes) || bytes.size() < SectorSize)
        return false;
    if (recipe == "flip-bits") {
        std::mt19937 random(27);
        for (size_t block = 0; block + 500 <= bytes.size(); block += 500)
            bytes[block + random() % 500] ^= uint8_t(1u << (random() % 8));
    } else if (recipe == "truncate") {
        bytes.resize(bytes.size() * 6 / 10);
    } else if (recipe == "zero-nav") {
        // A NAV pack carries a system header (0x000001BB) right after its pack header.
        for (size_t pack = 0; pack + SectorSize <= bytes.size(); pack += SectorSize) {
            if (get32(bytes, pack + 14) == 0x000001bb)
                std::fill(
                    bytes.begin() + std::ptrdiff_t(pack + 0x2c), bytes.begin() + std::ptrdiff_t(pack + SectorSize), 0);
        }
    } else {
        return false;
    }
    return writeFile(path, bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: stillmark-damagedisc RECIPE VIDEO_TS_FOLDER\n");
        return 2;
    }
    const std::string recipe = argv[1];
    const fs::path folder = argv[2];
    bool done = false;
    try {
        const auto &recipes = navigationRecipes();
        const auto found = recipes.find(recipe);
        done = found != recipes.end() ? damageNavigation(found->second, folder) : damageData(recipe, folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stillmark-damagedisc: %s: %s\n", recipe.c_str(), e.what());
        return 1;
    }
    if (!done) {
        std::fprintf(stderr, "stillmark-damagedisc: %s: cannot damage %s\n", recipe.c_str(), folder.c_str());
        return 1;
    }
    return 0;
}
