// stillmark-framegen: writes the raw yuv420p frames of one test-disc title to stdout; with
// --angle-block, makes a title of an authored disc one of several angles (see angleblock.h).
//
// Every frame shows the frame code (frame number within the title and title number as
// black/white blocks) and the same numbers as large digits, over a background that depends on
// the profile:
//
// moving (the default): a slowly moving colour gradient.
// sharpness: one fixed grey texture of fine detail (3 x 3 pixel cells, dark or light at random),
//   degraded by a known amount per frame, so a sharpness measure can be checked against the
//   truth. The code and the digit panel are drawn after the degradation and stay crisp. A blur
//   of radius r is binomial (near Gaussian) of 2r + 1 taps, across and down. Per frame f:
//     f == 27                 clean: the one sharp frame (a B picture, not a group start)
//     f in {24, 26, 28, 30}   combed: blur of radius 1, then every odd line moved 6 px right
//                             (an interlaced picture whose two fields saw motion)
//     any other f             blur of radius 1 + f % 3 (so 1, 2 or 3 px)

#include "angleblock.h"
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
#include <optional>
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

    /// Grey everywhere, with `luma` (one byte per pixel, rows of the picture's width) as its luma.
    void drawGrey(const std::vector<uint8_t> &luma)
    {
        m_luma = luma;
        std::fill(m_cb.begin(), m_cb.end(), chromaNeutral);
        std::fill(m_cr.begin(), m_cr.end(), chromaNeutral);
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

/// What the sharpness profile does to its texture in one frame.
struct Degradation
{
    /// Radius of the binomial blur; 0: none.
    int blurRadius = 0;
    /// How far the odd lines are moved right against the even ones; 0: not at all.
    int combShift = 0;
};

Degradation degradationOf(int frame)
{
    if (frame == 27)
        return {};
    if (frame == 24 || frame == 26 || frame == 28 || frame == 30)
        return { 1, 6 };
    return { 1 + frame % 3, 0 };
}

/// A fixed texture of fine detail and the copies of it that the frames of the sharpness
/// profile show. Integer arithmetic only, so every run writes the same bytes.
class DegradedTexture
{
public:
    DegradedTexture(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_texture(size_t(width) * height)
    {
        // Cells of 3 x 3 pixels, each dark or light at random: detail at almost the finest
        // scale, yet with contrast enough to survive MPEG-2 and to tell 5 taps of blur from 7.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                m_texture[size_t(y) * width + x] = cellIsLight(x / 3, y / 3) ? 218 : 38;
        }
    }

    std::vector<uint8_t> frame(int frame) const
    {
        const Degradation d = degradationOf(frame);
        std::vector<uint8_t> out = d.blurRadius > 0 ? blurred(m_texture, d.blurRadius) : m_texture;
        if (d.combShift > 0) {
            for (int y = 1; y < m_height; y += 2) {
                uint8_t *row = &out[size_t(y) * m_width];
                std::memmove(row + d.combShift, row, size_t(m_width - d.combShift));
                std::memset(row, row[d.combShift], size_t(d.combShift));
            }
        }
        return out;
    }

private:
    static bool cellIsLight(uint32_t column, uint32_t row)
    {
        uint32_t h = column * 0x9e3779b1u ^ row * 0x85ebca77u;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        h *= 0x297a2d39u;
        h ^= h >> 15;
        return h & 1;
    }

    /// A binomial (near Gaussian) blur of 2 * radius + 1 taps across, then down; edges repeat.
    std::vector<uint8_t> blurred(const std::vector<uint8_t> &source, int radius) const
    {
        // Row 2 * radius of Pascal's triangle; the weights add up to 4^radius.
        std::vector<int> kernel { 1 };
        for (int n = 0; n < 2 * radius; ++n) {
            std::vector<int> next(kernel.size() + 1, 0);
            for (size_t i = 0; i < kernel.size(); ++i) {
                next[i] += kernel[i];
                next[i + 1] += kernel[i];
            }
            kernel = std::move(next);
        }
        const int total = 1 << (2 * radius);
        auto pass = [&](const std::vector<uint8_t> &in, int step, int length, int lines, int lineStep) {
            std::vector<uint8_t> result(in.size());
            for (int line = 0; line < lines; ++line) {
                const uint8_t *src = &in[size_t(line) * lineStep];
                uint8_t *dst = &result[size_t(line) * lineStep];
                for (int i = 0; i < length; ++i) {
                    int sum = 0;
                    for (int k = -radius; k <= radius; ++k)
                        sum += kernel[size_t(k + radius)] * src[size_t(std::clamp(i + k, 0, length - 1)) * step];
                    dst[size_t(i) * step] = uint8_t((sum + total / 2) / total);
                }
            }
            return result;
        };
        return pass(pass(source, 1, m_width, m_height, m_width), m_width, m_height, m_width, 1);
    }

    int m_width;
    int m_height;
    std::vector<uint8_t> m_texture;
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

/// The code and the digits over whatever background the picture holds.
void drawCode(Picture &picture, int frame, int title)
{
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
        "usage: stillmark-framegen WIDTH HEIGHT FRAMES TITLE [moving|sharpness]\n"
        "       stillmark-framegen --angle-block VIDEO_TS_FOLDER TITLE\n"
        "Writes FRAMES raw yuv420p frames of title TITLE to stdout; every frame carries\n"
        "its 0-based number and the title as a block code and as digits. The background is a\n"
        "moving gradient (default) or a fixed texture degraded by a known amount per frame.\n"
        "--angle-block makes the cells of the title's program chain its angles, one a cell.\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--angle-block") == 0) {
        int title = 0;
        if (!parseInt(argv[3], 1, 99, title))
            return usage();
        const std::string error = makeAngleBlock(argv[2], title);
        if (!error.empty())
            std::fprintf(stderr, "stillmark-framegen: %s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    if (argc != 5 && argc != 6)
        return usage();
    int width = 0;
    int height = 0;
    int frames = 0;
    int title = 0;
    if (!parseInt(argv[1], 180, 4096, width) || !parseInt(argv[2], 120, 4096, height)
        || !parseInt(argv[3], 1, framecode::maxFrame + 1, frames) || !parseInt(argv[4], 0, framecode::maxTitle, title)
        || width % 2 != 0 || height % 2 != 0)
        return usage();
    const std::string profile = argc == 6 ? argv[5] : "moving";
    if (profile != "moving" && profile != "sharpness")
        return usage();

    Picture::initTables();
    Picture picture(width, height);
    std::optional<DegradedTexture> texture;
    if (profile == "sharpness")
        texture.emplace(width, height);
    for (int frame = 0; frame < frames; ++frame) {
        if (texture)
            picture.drawGrey(texture->frame(frame));
        else
            picture.drawBackground(frame);
        drawCode(picture, frame, title);
        if (!picture.write(stdout)) {
            std::fprintf(stderr, "stillmark-framegen: write failed at frame %d: %s\n", frame, std::strerror(errno));
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
