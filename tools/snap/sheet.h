#pragma once

#include <string>
#include <vector>

#include "rgbimage.h"

namespace stillmark::snap
{

/// Layout of a contact sheet, in pixels: cells of one thumbnail with its time below, in a
/// grid with `margin` around and between them.
namespace sheetlayout
{
inline constexpr int margin = 8;
/// Height of the band under a thumbnail that holds its time.
inline constexpr int labelBand = 22;
/// Each pixel of the 5x7 glyphs is drawn as a square this large.
inline constexpr int glyphScale = 2;
} // namespace sheetlayout

/// One cell of a sheet: a thumbnail and the text under it (digits, ':' and '.').
struct SheetCell
{
    RgbImage thumbnail;
    std::string label;
};

/// The cells, all thumbnails of one size, laid out row by row in `columns` columns on a plain
/// background. Cells missing at the end of the last row stay empty.
RgbImage composeSheet(const std::vector<SheetCell> &cells, int columns, int rows);

/// Draws `text` with the tool's own 5x7 font, its top left corner at (x, y); characters
/// outside digits, ':' and '.' leave a gap. Clipped to the picture.
void drawText(RgbImage &image, int x, int y, const std::string &text, int scale, const uint8_t colour[3]);

/// Width in pixels of `text` drawn at `scale`.
int textWidth(const std::string &text, int scale);

} // namespace stillmark::snap
