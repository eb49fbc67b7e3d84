#pragma once

#include <cstdint>
#include <string>
#include <utility>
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

/// The largest sheet composed whole, in pixels (for the types written only whole): with its
/// encoded file beside it in memory, about 200 MB. The types written row by row have no such
/// bound (see SheetBands).
inline constexpr int64_t MaxSheetPixels = 24'000'000;

/// Width and height of a sheet of `columns` x `rows` thumbnails of the given size.
std::pair<int64_t, int64_t> sheetSize(int columns, int rows, int thumbWidth, int thumbHeight);

/// Why the image type `path` names cannot hold a sheet of this size, or empty when it can;
/// asked of the type's own writer without any pixels, so it costs nothing.
std::string sizeRefusal(const std::string &path, int width, int height);

/**
 * A contact sheet filled as its frames come, so no thumbnail is kept: cells of one size laid
 * out row by row in `columns` columns on a plain background, each with its text (digits, ':'
 * and '.') below. Cells never placed stay empty.
 */
class SheetCanvas
{
public:
    SheetCanvas(int columns, int rows, int thumbWidth, int thumbHeight);

    /// Puts the `index`th cell (0-based, row by row) in place; a larger thumbnail is cut.
    void place(size_t index, const RgbImage &thumbnail, const std::string &label);
    const RgbImage &picture() const { return m_sheet; }
    int thumbHeight() const { return m_thumbHeight; }

private:
    int m_columns;
    int m_rows;
    int m_thumbWidth;
    int m_thumbHeight;
    RgbImage m_sheet;
};

/// Fills the picture with the sheet's background colour.
void fillBackground(RgbImage &image);

/// Draws a cell's time centred under its thumbnail, whose left edge is `left`; `bandTop` is
/// the first row of the band under it.
void drawCellLabel(RgbImage &image, int left, int bandTop, int thumbWidth, const std::string &label);

/// Draws `text` with the tool's own 5x7 font, its top left corner at (x, y); characters
/// outside digits, ':' and '.' leave a gap. Clipped to the picture.
void drawText(RgbImage &image, int x, int y, const std::string &text, int scale, const uint8_t colour[3]);

/// Width in pixels of `text` drawn at `scale`.
int textWidth(const std::string &text, int scale);

} // namespace stillmark::snap
