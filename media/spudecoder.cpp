/*
 * Turns DVD subpicture packets into overlays on a video frame. SpuAssembler joins payloads until
 * the announced length is there, decodeSubpicture walks the finished unit's control sequences and
 * keeps a copy of the unit beside the parsed fields, and compositeSubpicture blends the result
 * into the pixels. The run-length data is expanded in forEachLine alone, one line at a time, for
 * both codes() and the blending. Only the assembler holds state between calls.
 */
#include "spudecoder.h"

#include <algorithm>

namespace stillmark::media
{

namespace
{

/// Control sequence delays count in units of 1024 ticks of the 90 kHz clock.
constexpr int64_t DelayUnitTicks = 1024;

// Reads high nibble first, with the position counted in nibbles. Past the end next() returns 0
// without advancing, so decodeLine can extend a code without checking each nibble.
class NibbleReader
{
public:
    NibbleReader(const uint8_t *data, size_t size, size_t offset)
        : m_data(data)
        , m_size(size)
        , m_pos(offset * 2)
    { }

    bool atEnd() const { return m_pos / 2 >= m_size; }

    int next()
    {
        if (atEnd())
            return 0;
        const uint8_t byte = m_data[m_pos / 2];
        const int value = (m_pos & 1) ? (byte & 0x0f) : (byte >> 4);
        ++m_pos;
        return value;
    }

    // Rounds up to an even nibble count: position 5 becomes 6, while 6 stays.
    void alignToByte() { m_pos = (m_pos + 1) & ~size_t(1); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos;
};

/// Decodes the next line of one field of the run-length coded bitmap into `row`.
void decodeLine(NibbleReader &reader, uint8_t *row, int width)
{
    int x = 0;
    while (x < width) {
        // The row buffer is shared by all lines, so when the data runs out the rest is set to code
        // 0 rather than left with an earlier line's codes.
        if (reader.atEnd()) {
            std::fill(row + x, row + width, uint8_t(0));
            return;
        }
        // Codes grow by a nibble while their leading bits are zero: 4, 8, 12 or 16 bits.
        int code = reader.next();
        // The low two bits are the colour and the rest the run. Nibble 0xB is complete at once:
        // run 2, colour 3. Nibble 0x1 needs another; with 0x6 it makes 0x16: run 5, colour 2.
        if (code < 0x4) {
            code = (code << 4) | reader.next();
            if (code < 0x10) {
                code = (code << 4) | reader.next();
                if (code < 0x40)
                    code = (code << 4) | reader.next();
            }
        }
        const int colour = code & 3;
        int run = code >> 2;
        // Only a full 16-bit code can have run 0; it fills the line to its end, so 0x0002 paints
        // the remainder in colour 2.
        if (run == 0)
            run = width - x;
        // A damaged run must not write past the row.
        run = std::min(run, width - x);
        std::fill_n(row + x, run, uint8_t(colour));
        x += run;
    }
    reader.alignToByte();
}

/// Calls `line(y, codes)` for every line of the bitmap, top to bottom; the two fields
/// interleave.
template<typename Line> void forEachLine(const Subpicture &sub, Line &&line)
{
    if (!sub.unit || sub.width <= 0 || sub.height <= 0)
        return;
    const std::vector<uint8_t> &unit = *sub.unit;
    // The fields are stored apart, so each has its own reader that keeps its place while even and
    // odd lines take turns.
    NibbleReader top(unit.data(), unit.size(), sub.topField);
    NibbleReader bottom(unit.data(), unit.size(), sub.bottomField);
    std::vector<uint8_t> row(size_t(sub.width));
    for (int y = 0; y < sub.height; ++y) {
        decodeLine(y % 2 == 0 ? top : bottom, row.data(), sub.width);
        line(y, row.data());
    }
}

uint8_t clamp8(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

/// A CLUT entry (0x00YYCrCb, studio range) in B,G,R byte order.
std::array<uint8_t, 3> toBgr(uint32_t entry)
{
    // Fixed point with 8 fraction bits, rounded by the 128. For neutral chroma, Y 16 gives 0 and Y
    // 235 gives (298 * 219 + 128) >> 8 = 255; values outside the range are clamped.
    const int y = int((entry >> 16) & 0xff) - 16;
    const int cr = int((entry >> 8) & 0xff) - 128;
    const int cb = int(entry & 0xff) - 128;
    const int r = (298 * y + 409 * cr + 128) >> 8;
    const int g = (298 * y - 100 * cb - 208 * cr + 128) >> 8;
    const int b = (298 * y + 516 * cb + 128) >> 8;
    return { clamp8(b), clamp8(g), clamp8(r) };
}

} // namespace

std::optional<std::pair<std::vector<uint8_t>, int64_t>> SpuAssembler::feed(
    const uint8_t *data, size_t size, int64_t pts)
{
    // A timestamp marks the first packet of a unit; lost data must not glue two units together.
    if (m_unit.empty() || pts != NoTimestamp) {
        m_unit.clear();
        m_expected = 0;
        m_pts = pts;
    }
    m_unit.insert(m_unit.end(), data, data + size);
    // The two length bytes may arrive in separate payloads, so they are read from the collected
    // unit; m_expected stays 0 until both are there.
    if (m_expected == 0 && m_unit.size() >= 2) {
        m_expected = (size_t(m_unit[0]) << 8) | m_unit[1];
        if (m_expected < 4) {
            reset();
            return std::nullopt;
        }
    }
    if (m_expected == 0 || m_unit.size() < m_expected)
        return std::nullopt;
    // Bytes beyond the announced length are dropped, not carried into the next unit.
    m_unit.resize(m_expected);
    auto unit = std::make_pair(std::move(m_unit), m_pts);
    reset();
    return unit;
}

void SpuAssembler::reset()
{
    m_unit.clear();
    m_expected = 0;
    m_pts = NoTimestamp;
}

std::vector<uint8_t> Subpicture::codes() const
{
    std::vector<uint8_t> bitmap;
    bitmap.reserve(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    forEachLine(*this, [&](int, const uint8_t *line) { bitmap.insert(bitmap.end(), line, line + width); });
    return bitmap;
}

std::optional<Subpicture> decodeSubpicture(const uint8_t *data, size_t size)
{
    if (size < 4)
        return std::nullopt;
    Subpicture sub;
    // Bytes 2 and 3 give the offset of the first control sequence.
    size_t sequence = (size_t(data[2]) << 8) | data[3];
    size_t topField = 0;
    size_t bottomField = 0;
    bool haveArea = false;
    bool haveFields = false;
    bool started = false;
    int x2 = 0;
    int y2 = 0;
    // Each sequence names the next, further on; the last one names itself. Sequences that
    // point back end the walk, so a unit is read at most once whatever it claims.
    for (int guard = 0; guard < 64 && sequence + 4 <= size; ++guard) {
        // A delay field of 90 becomes 90 * 1024 = 92160 ticks, a little over one second.
        const int64_t delay = int64_t((size_t(data[sequence]) << 8) | data[sequence + 1]) * DelayUnitTicks;
        const size_t next = (size_t(data[sequence + 2]) << 8) | data[sequence + 3];
        // Commands stop where the next sequence starts; the last sequence may run to the end of
        // the unit.
        const size_t limit = next > sequence ? std::min(next, size) : size;
        size_t pos = sequence + 4;
        bool done = false;
        while (!done && pos < limit) {
            switch (data[pos++]) {
            case 0x00:
                sub.forced = true;
                [[fallthrough]];
            case 0x01:
                // The first start command sets the time; later ones leave it alone.
                if (!started)
                    sub.start = delay;
                started = true;
                break;
            case 0x02:
                if (sub.end == NoTimestamp)
                    sub.end = delay;
                break;
            case 0x03:
                if (pos + 2 > size)
                    return std::nullopt;
                // The operand lists code 3 first, so the array is filled backwards: bytes 0x32
                // 0x10 give { 0, 1, 2, 3 }.
                sub.colour = { uint8_t(data[pos + 1] & 0x0f), uint8_t(data[pos + 1] >> 4), uint8_t(data[pos] & 0x0f),
                    uint8_t(data[pos] >> 4) };
                pos += 2;
                break;
            case 0x04:
                if (pos + 2 > size)
                    return std::nullopt;
                sub.alpha = { uint8_t(data[pos + 1] & 0x0f), uint8_t(data[pos + 1] >> 4), uint8_t(data[pos] & 0x0f),
                    uint8_t(data[pos] >> 4) };
                pos += 2;
                break;
            case 0x05:
                if (pos + 6 > size)
                    return std::nullopt;
                // Two 12-bit values share three bytes: 0x00 0x02 0xCF gives left 0 and x2 719.
                sub.left = (data[pos] << 4) | (data[pos + 1] >> 4);
                x2 = ((data[pos + 1] & 0x0f) << 8) | data[pos + 2];
                sub.top = (data[pos + 3] << 4) | (data[pos + 4] >> 4);
                y2 = ((data[pos + 4] & 0x0f) << 8) | data[pos + 5];
                haveArea = true;
                pos += 6;
                break;
            case 0x06:
                if (pos + 4 > size)
                    return std::nullopt;
                topField = (size_t(data[pos]) << 8) | data[pos + 1];
                bottomField = (size_t(data[pos + 2]) << 8) | data[pos + 3];
                haveFields = true;
                pos += 4;
                break;
            case 0x07: {
                // Colour and contrast changes within the area: skipped, their size is given.
                if (pos + 2 > size)
                    return std::nullopt;
                // The size counts its own two bytes, hence the jump from where the size field
                // begins.
                pos += (size_t(data[pos]) << 8) | data[pos + 1];
                break;
            }
            case 0xff:
            default:
                done = true;
                break;
            }
        }
        if (next <= sequence)
            break;
        sequence = next;
    }
    if (!started || !haveArea || !haveFields || x2 < sub.left || y2 < sub.top)
        return std::nullopt;
    // Nothing a disc shows reaches past its video frame; a unit that claims more is damaged
    // or crafted, and decoding it would cost up to 16 million codes.
    if (x2 >= SubpictureMaxWidth || y2 >= SubpictureMaxHeight)
        return std::nullopt;
    // Both edges are inclusive: 0 to 719 is 720 wide.
    sub.width = x2 - sub.left + 1;
    sub.height = y2 - sub.top + 1;
    // Only the starts are checked here; a field that runs out later is handled by NibbleReader.
    if (topField >= size || bottomField >= size)
        return std::nullopt;
    sub.topField = topField;
    sub.bottomField = bottomField;
    // The copy lets the caller's buffer go, and copies of the Subpicture share it.
    sub.unit = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    return sub;
}

void compositeSubpicture(
    VideoFrame &frame, const Subpicture &sub, const SubpictureClut &clut, const ButtonHighlight &highlight)
{
    if (frame.isEmpty())
        return;
    std::array<std::array<uint8_t, 3>, 4> colours;
    std::array<std::array<uint8_t, 3>, 4> buttonColours;
    std::array<int, 4> buttonAlpha {};
    for (int code = 0; code < 4; ++code) {
        colours[size_t(code)] = toBgr(clut[sub.colour[size_t(code)]]);
        const int shift = code * 4;
        // Code 0 sits in the lowest nibble of each half: palette 0x3210FA50 gives code 1 CLUT
        // entry 1 and opacity 5.
        buttonColours[size_t(code)] = toBgr(clut[(highlight.palette >> (16 + shift)) & 0x0f]);
        buttonAlpha[size_t(code)] = int((highlight.palette >> shift) & 0x0f);
    }
    const int firstX = std::max(0, sub.left);
    const int lastX = std::min(frame.width, sub.left + sub.width);
    forEachLine(sub, [&](int line, const uint8_t *codes) {
        const int y = sub.top + line;
        // The line is already decoded at this point, so skipping it leaves the field readers in
        // step.
        if (y < 0 || y >= frame.height)
            return;
        uint8_t *row = frame.pixels.data() + size_t(y) * size_t(frame.stride);
        const bool buttonRow = highlight.on && y >= highlight.top && y <= highlight.bottom;
        for (int x = firstX; x < lastX; ++x) {
            const int code = codes[x - sub.left];
            const bool inButton = buttonRow && x >= highlight.left && x <= highlight.right;
            const int alpha = inButton ? buttonAlpha[size_t(code)] : sub.alpha[size_t(code)];
            if (alpha == 0)
                continue;
            const auto &colour = inButton ? buttonColours[size_t(code)] : colours[size_t(code)];
            uint8_t *pixel = row + size_t(x) * 4;
            // Opacity 15 replaces the pixel and the 7 rounds: 100 under 200 at opacity 5 gives
            // 2007 / 15 = 133. The fourth byte stays untouched.
            for (int c = 0; c < 3; ++c)
                pixel[c] = uint8_t((pixel[c] * (15 - alpha) + colour[size_t(c)] * alpha + 7) / 15);
        }
    });
}

} // namespace stillmark::media
