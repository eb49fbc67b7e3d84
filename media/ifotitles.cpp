#include "ifotitles.h"

#include <algorithm>

#include "ifobytes.h"

namespace stillmark::media
{

namespace
{

using ifobytes::Bytes;
using ifobytes::SectorSize;

constexpr size_t CellPlaybackSize = 24;

int fromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

/// Frames in a BCD playback time at `at`, at the rate its two top frame bits name (3 = 30,
/// else 25).
int64_t timeToFrames(const Bytes &b, size_t at)
{
    const uint8_t frames = b.u8(at + 3);
    const int fps = (frames >> 6) == 3 ? 30 : 25;
    const int64_t seconds = (int64_t(fromBcd(b.u8(at))) * 60 + fromBcd(b.u8(at + 1))) * 60 + fromBcd(b.u8(at + 2));
    return seconds * fps + fromBcd(frames & 0x3f);
}

/// A title has at most 999 chapters; a table that says more is damaged.
constexpr size_t MaxParts = 999;

/// One program chain of the title set, read where it lies: nothing is copied, so no count in
/// the file decides how much memory is taken.
class Chain
{
public:
    Chain(const Bytes &b, int number)
        : m_b(b)
    {
        const size_t table = size_t(b.u32(0xcc)) * SectorSize;
        if (number >= 1 && uint32_t(number) <= b.u16(table))
            m_at = table + b.u32(table + 8 + size_t(number - 1) * 8 + 4);
    }

    bool exists() const { return m_at != 0; }
    int programs() const { return m_b.u8(m_at + 2); }
    int cells() const { return m_b.u8(m_at + 3); }
    /// The first cell (1-based) of program `program` (1-based).
    int programStart(int program) const { return m_b.u8(m_at + m_b.u16(m_at + 0xe6) + size_t(program - 1)); }
    int64_t cellFrames(int cell) const { return timeToFrames(m_b, cellAt(cell) + 4); }
    /// A cell of an angle block other than the first: the block plays one of them.
    bool otherAngle(int cell) const
    {
        const uint8_t flags = m_b.u8(cellAt(cell));
        return ((flags >> 4) & 3) == 1 && (flags >> 6) != 1;
    }

private:
    size_t cellAt(int cell) const { return m_at + m_b.u16(m_at + 0xe8) + size_t(cell - 1) * CellPlaybackSize; }

    const Bytes &m_b;
    size_t m_at = 0;
};

} // namespace

bool readTitle(std::span<const uint8_t> file, const TitleEntry &entry, TitleInfo &title)
{
    const Bytes b(file);
    const uint8_t video = b.u8(0x200);
    const uint8_t size = b.u8(0x201);
    const bool pal = ((video >> 4) & 3) == 1;
    title.framesPerSecond = pal ? 25 : 30;
    title.height = pal ? 576 : 480;
    static const int widths[] = { 720, 704, 352, 352 };
    const int pictureSize = (size >> 2) & 3;
    title.width = widths[pictureSize];
    if (pictureSize == 3)
        title.height /= 2;
    // 3 is 16:9; 0 is 4:3 and the reserved values 1 and 2 are read as it too.
    title.displayAspect = ((video >> 2) & 3) == 3 ? DisplayAspect::SixteenByNine : DisplayAspect::FourByThree;

    // The chapter table: per title an offset to its (chain, program) pairs.
    const size_t parts = size_t(b.u32(0xc8)) * SectorSize;
    const size_t declared = b.u16(parts);
    size_t last = b.u32(parts + 4);
    if (last == 0)
        last = declared * 4 + 7;
    const int ttn = entry.titleInSet;
    if (ttn < 1 || size_t(ttn) > declared)
        return false;
    const size_t first = b.u32(parts + 8 + size_t(ttn - 1) * 4);
    const size_t next = size_t(ttn) < declared ? b.u32(parts + 8 + size_t(ttn) * 4) : last + 1;
    if (next < first)
        return false;
    if ((next - first) / 4 > MaxParts)
        return false;

    int64_t position = 0;
    int commonChain = -1;
    for (size_t part = 0; part < (next - first) / 4; ++part) {
        const size_t at = parts + first + part * 4;
        const int pgcn = int(b.u16(at));
        const int pgn = int(b.u16(at + 2));
        const Chain chain(b, pgcn);
        if (!chain.exists() || pgn < 1 || pgn > chain.programs())
            return false;
        commonChain = commonChain == -1 || commonChain == pgcn ? pgcn : 0;
        const int firstCell = chain.programStart(pgn);
        const int lastCell = pgn < chain.programs() ? chain.programStart(pgn + 1) - 1 : chain.cells();
        title.chapterStarts.push_back(position);
        for (int cell = std::max(firstCell, 1); cell <= lastCell && cell <= chain.cells(); ++cell) {
            if (!chain.otherAngle(cell))
                position += chain.cellFrames(cell);
        }
    }
    title.lengthFrames = position;
    title.angleCount = std::clamp(entry.angles, 1, 9);
    // Where each cell starts, when all the chapters lie in one chain; an angle block's cells
    // all start where the block does.
    if (commonChain > 0) {
        const Chain chain(b, commonChain);
        int64_t cellPosition = 0;
        int64_t blockStart = 0;
        for (int cell = 1; cell <= chain.cells(); ++cell) {
            if (!chain.otherAngle(cell)) {
                blockStart = cellPosition;
                cellPosition += chain.cellFrames(cell);
            }
            title.cellStarts.push_back(blockStart);
        }
        title.programChain = commonChain;
    }
    return !title.chapterStarts.empty();
}

} // namespace stillmark::media
