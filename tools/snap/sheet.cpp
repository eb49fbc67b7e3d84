/*
 * Composes a contact sheet in memory: a background, a grid of thumbnails and a text label centred
 * in the band below each. sheetSize and the placing code share the measures of sheetlayout, so a
 * change to the grid must be made in both. SheetCanvas allocates and paints the sheet when
 * constructed, after which place copies in thumbnails by index, in whatever order they come.
 * sizeRefusal tells beforehand whether the image type can hold a given size.
 */
#include "sheet.h"

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "imageformats.h"
#include "rowwriter.h"

namespace stillmark::snap
{

namespace
{

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;
// One blank column separates neighbouring characters.
constexpr int glyphAdvance = glyphWidth + 1;

constexpr uint8_t background[3] = { 0x22, 0x24, 0x28 };
constexpr uint8_t ink[3] = { 0xe8, 0xe8, 0xe8 };

/// Rows of a glyph, top first; bit 4 is the leftmost pixel.
const uint8_t *glyph(char c)
{
    // For example 0x11 is binary 10001, which sets the leftmost and rightmost of the five pixels.
    static const uint8_t digits[10][glyphHeight] = {
        { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e }, // 0
        { 0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e }, // 1
        { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f }, // 2
        { 0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e }, // 3
        { 0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02 }, // 4
        { 0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e }, // 5
        { 0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e }, // 6
        { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 }, // 7
        { 0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e }, // 8
        { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c }, // 9
    };
    static const uint8_t colon[glyphHeight] = { 0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00 };
    static const uint8_t dot[glyphHeight] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c };
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c == ':')
        return colon;
    if (c == '.')
        return dot;
    // Characters without a shape give null, and drawText leaves a gap of one character for them.
    return nullptr;
}

// right and bottom are exclusive. The rectangle is clipped to the picture, so text that runs over
// an edge is cut rather than written outside the buffer.
void fill(RgbImage &image, int left, int top, int right, int bottom, const uint8_t colour[3])
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width);
    bottom = std::min(bottom, image.height);
    for (int y = top; y < bottom; ++y) {
        uint8_t *p = image.rgb.data() + (size_t(y) * size_t(image.width) + size_t(left)) * 3;
        for (int x = left; x < right; ++x, p += 3)
            std::memcpy(p, colour, 3);
    }
}

} // namespace

int textWidth(const std::string &text, int scale)
{
    // The blank column after the last character is not counted: four characters at scale 2 take (4
    // * 6 - 1) * 2 = 46 pixels.
    return text.empty() ? 0 : (int(text.size()) * glyphAdvance - 1) * scale;
}

void drawText(RgbImage &image, int x, int y, const std::string &text, int scale, const uint8_t colour[3])
{
    for (char c : text) {
        if (const uint8_t *rows = glyph(c)) {
            for (int row = 0; row < glyphHeight; ++row) {
                for (int col = 0; col < glyphWidth; ++col) {
                    // Each set bit becomes a square of scale x scale pixels.
                    if (rows[row] & (0x10 >> col))
                        fill(image, x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                            colour);
                }
            }
        }
        x += glyphAdvance * scale;
    }
}

void fillBackground(RgbImage &image)
{
    fill(image, 0, 0, image.width, image.height, background);
}

void drawCellLabel(RgbImage &image, int left, int bandTop, int thumbWidth, const std::string &label)
{
    using namespace sheetlayout;
    // Centres the text in the band's height; the next line does so across the thumbnail. A label
    // wider than the thumbnail starts left of it.
    const int textTop = bandTop + (labelBand - glyphHeight * glyphScale) / 2;
    drawText(image, left + (thumbWidth - textWidth(label, glyphScale)) / 2, textTop, label, glyphScale, ink);
}

// Margins surround the cells on both sides, hence one more than there are columns or rows: 4
// columns of 240 take 960 pixels plus 5 margins. The sums are 64-bit so that a caller can check
// them before narrowing to int.
std::pair<int64_t, int64_t> sheetSize(int columns, int rows, int thumbWidth, int thumbHeight)
{
    using namespace sheetlayout;
    return { int64_t(columns) * thumbWidth + int64_t(columns + 1) * margin,
        int64_t(rows) * (thumbHeight + labelBand) + int64_t(rows + 1) * margin };
}

// An empty result means that no size limit was met.
std::string sizeRefusal(const std::string &path, int width, int height)
{
    const ImageFormat &format = formatForPath(path);
    const auto refusal = [&] {
        return "a sheet of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be written as "
            + std::string(format.name) + "; give fewer columns or rows, or a smaller --width";
    };
    // Types written row by row can check the size directly, without encoding anything.
    if (RowWriter::writesRows(format)) {
        try {
            RowWriter::checkSize(format, width, height);
        } catch (const InvalidArgument &) {
            return refusal();
        }
        return {};
    }
    // A picture one pixel thin each way costs nothing to encode.
    for (const auto &[w, h] : { std::pair { width, 1 }, std::pair { 1, height } }) {
        // Two strips, width x 1 and 1 x height, test the limit on each side without allocating the
        // full sheet. The encoded bytes are dropped.
        RgbImage probe;
        probe.width = w;
        probe.height = h;
        probe.rgb.assign(size_t(w) * size_t(h) * 3, 0);
        try {
            encodeImage(probe, format);
        } catch (const InvalidArgument &) {
            return refusal();
        } catch (const std::exception &) {
            // Only the size is in question here; any other trouble shows when the sheet is written.
        }
    }
    return {};
}

// The size is narrowed to int here, so it must already be known to fit.
SheetCanvas::SheetCanvas(int columns, int rows, int thumbWidth, int thumbHeight)
    : m_columns(columns)
    , m_rows(rows)
    , m_thumbWidth(thumbWidth)
    , m_thumbHeight(thumbHeight)
{
    const auto [width, height] = sheetSize(columns, rows, thumbWidth, thumbHeight);
    m_sheet.width = int(width);
    m_sheet.height = int(height);
    m_sheet.rgb.resize(size_t(width) * size_t(height) * 3);
    fillBackground(m_sheet);
}

void SheetCanvas::place(size_t index, const RgbImage &thumbnail, const std::string &label)
{
    using namespace sheetlayout;
    // An index past the last cell is ignored.
    if (index >= size_t(m_columns) * size_t(m_rows))
        return;
    // Cells fill row by row: with 4 columns, index 5 lands in the second column of the second row.
    const int left = margin + int(index % size_t(m_columns)) * (m_thumbWidth + margin);
    const int top = margin + int(index / size_t(m_columns)) * (m_thumbHeight + labelBand + margin);
    // A thumbnail larger than its cell is cropped at the right and bottom; a smaller one leaves
    // background showing there.
    const int copyWidth = std::min(thumbnail.width, m_thumbWidth);
    for (int y = 0; y < std::min(thumbnail.height, m_thumbHeight); ++y)
        std::memcpy(m_sheet.rgb.data() + (size_t(top + y) * size_t(m_sheet.width) + size_t(left)) * 3, thumbnail.row(y),
            size_t(copyWidth) * 3);
    // The label's place depends on the cell height, not the thumbnail's, so labels in a row line
    // up.
    drawCellLabel(m_sheet, left, top + m_thumbHeight, m_thumbWidth, label);
}

} // namespace stillmark::snap
