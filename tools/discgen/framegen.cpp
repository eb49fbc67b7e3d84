// stillmark-framegen: writes the raw yuv420p frames of one test-disc title to stdout.
//
// Every frame shows a slowly moving colour gradient, the frame code (frame number within the
// title and title number as black/white blocks) and the same numbers as large digits.

#include "framecode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr int referenceWidth = 720;
constexpr int referenceHeight = 576;

constexpr uint8_t lumaBlack = 16;
constexpr uint8_t lumaWhite = 235;
constexpr uint8_t chromaNeutral = 128;

/// One yuv420p picture with drawing helpers in pixel and reference coordinates.
class Picture
{
public:
    Picture(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_luma(static_cast<size_t>(width) * height)
        , m_cb(static_cast<size_t>(width / 2) * (height / 2))
        , m_cr(m_cb.size())
    { }

    int width() const { return m_width; }
    int height() const { return m_height; }

    void fill(framecode::Rect r, uint8_t y, uint8_t cb, uint8_t cr)
    {
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, m_width);
        r.bottom = std::min(r.bottom, m_height);
        for (int row = r.top; row < r.bottom; ++row)
            std::memset(&m_luma[static_cast<size_t>(row) * m_width + r.left], y, std::max(0, r.right - r.left));
        // Chroma covers every 2x2 cell the rectangle touches, so no colour bleeds into its edge.
        const int cw = m_width / 2;
        for (int row = r.top / 2; row < (r.bottom + 1) / 2 && row < m_height / 2; ++row) {
            for (int col = r.left / 2; col < (r.right + 1) / 2 && col < cw; ++col) {
                m_cb[static_cast<size_t>(row) * cw + col] = cb;
                m_cr[static_cast<size_t>(row) * cw + col] = cr;
            }
        }
    }

    // Reference coordinates are those of a 720x576 picture, so NTSC gets the same layout.
    void fillReference(int left, int top, int right, int bottom, uint8_t y)
    {
        fill({ left * m_width / referenceWidth, top * m_height / referenceHeight, right * m_width / referenceWidth,
                 bottom * m_height / referenceHeight },
            y, chromaNeutral, chromaNeutral);
    }

    void drawBackground(int frame)
    {
        for (int y = 0; y < m_height; ++y) {
            const int ry = y * referenceHeight / m_height;
            uint8_t *row = &m_luma[static_cast<size_t>(y) * m_width];
            for (int x = 0; x < m_width; ++x) {
                // A triangle wave rather than a sawtooth: no hard edge for the encoder to spend bits on.
                const int v = (x + ry / 2 + 4 * frame) & 511;
                const int tri = v < 256 ? v : 511 - v;
                row[x] = static_cast<uint8_t>(40 + tri * 150 / 255);
            }
        }
        const int cw = m_width / 2;
        const int ch = m_height / 2;
        for (int y = 0; y < ch; ++y) {
            const int ry = 2 * y * referenceHeight / m_height;
            for (int x = 0; x < cw; ++x) {
                const int hue = (2 * x * 256 / m_width + ry / 4 + 3 * frame) & 255;
                m_cb[static_cast<size_t>(y) * cw + x] = s_cosine[hue];
                m_cr[static_cast<size_t>(y) * cw + x] = s_cosine[(hue + 192) & 255];
            }
        }
    }

    bool write(std::FILE *out) const
    {
        return std::fwrite(m_luma.data(), 1, m_luma.size(), out) == m_luma.size()
            && std::fwrite(m_cb.data(), 1, m_cb.size(), out) == m_cb.size()
            && std::fwrite(m_cr.data(), 1, m_cr.size(), out) == m_cr.size();
    }

    static void initTables()
    {
        for (int i = 0; i < 256; ++i)
            s_cosine[i]
                = static_cast<uint8_t>(std::lround(128.0 + 48.0 * std::cos(i * 2.0 * std::numbers::pi / 256.0)));
    }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_luma;
    std::vector<uint8_t> m_cb;
    std::vector<uint8_t> m_cr;
    static inline std::array<uint8_t, 256> s_cosine {};
};

// Segments a..g of a seven-segment digit, bit 0 = a (top), clockwise, g = middle.
constexpr std::array<uint8_t, 10> segmentMasks = { 0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f };

void drawDigit(Picture &picture, int digit, int left, int top, int width, int height, int stroke)
{
    const uint8_t mask = segmentMasks[digit];
    const int right = left + width;
    const int middle = top + (height - stroke) / 2;
    const int bottom = top + height;
    const uint8_t on = lumaWhite;
    auto segment = [&](int bit, int l, int t, int r, int b) {
        if (mask & (1 << bit))
            picture.fillReference(l, t, r, b, on);
    };
    segment(0, left, top, right, top + stroke);
    segment(1, right - stroke, top, right, middle + stroke);
    segment(2, right - stroke, middle, right, bottom);
    segment(3, left, bottom - stroke, right, bottom);
    segment(4, left, middle, left + stroke, bottom);
    segment(5, left, top, left + stroke, middle + stroke);
    segment(6, left, middle, right, middle + stroke);
}

void drawNumber(Picture &picture, int value, int digits, int left, int top)
{
    constexpr int digitWidth = 44;
    constexpr int digitHeight = 88;
    constexpr int stroke = 10;
    constexpr int pitch = 58;
    for (int i = digits - 1; i >= 0; --i) {
        drawDigit(picture, value % 10, left + i * pitch, top, digitWidth, digitHeight, stroke);
        value /= 10;
    }
}

void drawFrame(Picture &picture, int frame, int title)
{
    picture.drawBackground(frame);

    const framecode::Rect zone = framecode::quietZone(picture.width(), picture.height());
    picture.fill(zone, lumaBlack, chromaNeutral, chromaNeutral);
    const auto bits = framecode::encode({ frame, title });
    for (int i = 0; i < framecode::bitCount; ++i) {
        picture.fill(framecode::blockRect(i, picture.width(), picture.height()), bits[i] ? lumaWhite : lumaBlack,
            chromaNeutral, chromaNeutral);
    }

    // "TT FFFFF" in a dark panel under the code, well inside the title-safe area.
    constexpr int panelLeft = 136;
    constexpr int panelTop = 300;
    picture.fillReference(panelLeft, panelTop, panelLeft + 448, panelTop + 120, 24);
    drawNumber(picture, title % 100, 2, panelLeft + 20, panelTop + 16);
    drawNumber(picture, frame % 100000, 5, panelLeft + 20 + 2 * 58 + 32, panelTop + 16);
}

bool parseInt(const char *text, int minimum, int maximum, int &value)
{
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

int usage()
{
    std::fprintf(stderr,
        "usage: stillmark-framegen WIDTH HEIGHT FRAMES TITLE\n"
        "Writes FRAMES raw yuv420p frames of title TITLE to stdout; every frame carries\n"
        "its 0-based number and the title as a block code and as digits.\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return usage();
    int width = 0;
    int height = 0;
    int frames = 0;
    int title = 0;
    if (!parseInt(argv[1], 180, 4096, width) || !parseInt(argv[2], 120, 4096, height)
        || !parseInt(argv[3], 1, framecode::maxFrame + 1, frames) || !parseInt(argv[4], 0, framecode::maxTitle, title)
        || width % 2 != 0 || height % 2 != 0)
        return usage();

    Picture::initTables();
    Picture picture(width, height);
    for (int frame = 0; frame < frames; ++frame) {
        drawFrame(picture, frame, title);
        if (!picture.write(stdout)) {
            std::fprintf(stderr, "stillmark-framegen: write failed at frame %d: %s\n", frame, std::strerror(errno));
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
