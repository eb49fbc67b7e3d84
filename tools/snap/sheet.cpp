#include "sheet.h"

#include <algorithm>
#include <cstring>

namespace stillmark::snap
{

namespace
{

constexpr int glyphWidth = 5;
constexpr int glyphHeight = 7;
constexpr int glyphAdvance = glyphWidth + 1;

constexpr uint8_t background[3] = { 0x22, 0x24, 0x28 };
constexpr uint8_t ink[3] = { 0xe8, 0xe8, 0xe8 };

/// Rows of a glyph, top first; bit 4 is the leftmost pixel.
const uint8_t *glyph(char c)
{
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
    return nullptr;
}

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
    return text.empty() ? 0 : (int(text.size()) * glyphAdvance - 1) * scale;
}

void drawText(RgbImage &image, int x, int y, const std::string &text, int scale, const uint8_t colour[3])
{
    for (char c : text) {
        if (const uint8_t *rows = glyph(c)) {
            for (int row = 0; row < glyphHeight; ++row) {
                for (int col = 0; col < glyphWidth; ++col) {
                    if (rows[row] & (0x10 >> col))
                        fill(image, x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                            colour);
                }
            }
        }
        x += glyphAdvance * scale;
    }
}

RgbImage composeSheet(const std::vector<SheetCell> &cells, int columns, int rows)
{
    using namespace sheetlayout;
    const int thumbWidth = cells.empty() ? 0 : cells.front().thumbnail.width;
    const int thumbHeight = cells.empty() ? 0 : cells.front().thumbnail.height;
    const int cellHeight = thumbHeight + labelBand;
    RgbImage sheet;
    sheet.width = columns * thumbWidth + (columns + 1) * margin;
    sheet.height = rows * cellHeight + (rows + 1) * margin;
    sheet.rgb.resize(size_t(sheet.width) * size_t(sheet.height) * 3);
    fill(sheet, 0, 0, sheet.width, sheet.height, background);
    for (size_t i = 0; i < cells.size() && i < size_t(columns) * size_t(rows); ++i) {
        const SheetCell &cell = cells[i];
        const int left = margin + int(i % size_t(columns)) * (thumbWidth + margin);
        const int top = margin + int(i / size_t(columns)) * (cellHeight + margin);
        const int copyWidth = std::min(cell.thumbnail.width, thumbWidth);
        for (int y = 0; y < std::min(cell.thumbnail.height, thumbHeight); ++y)
            std::memcpy(sheet.rgb.data() + (size_t(top + y) * size_t(sheet.width) + size_t(left)) * 3,
                cell.thumbnail.row(y), size_t(copyWidth) * 3);
        const int textTop = top + thumbHeight + (labelBand - glyphHeight * glyphScale) / 2;
        drawText(
            sheet, left + (thumbWidth - textWidth(cell.label, glyphScale)) / 2, textTop, cell.label, glyphScale, ink);
    }
    return sheet;
}

} // namespace stillmark::snap
