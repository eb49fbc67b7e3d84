#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "rgbimage.h"

namespace stillmark::snap
{

/// Takes the next `count` rows of a sheet, top to bottom, each as wide as the sheet.
using SheetRowOutput = std::function<void(const uint8_t *rgb, int count)>;

/**
 * A contact sheet written as its cells come, a band at a time: each row of cells (the margin
 * above it, the thumbnails and their times) goes to the output as soon as all of its cells
 * are in and every band above it has gone. Only the cells not yet written are kept, so memory
 * follows the cells that arrive ahead of the band being written, not the sheet's height; the
 * readers are held back (waitForRoom) to keep that to `cellsAhead`. Draws exactly as
 * SheetCanvas does. Cells may come from any thread, in any order.
 */
class SheetBands
{
public:
    /// `cellsAhead` counts from the first cell not yet written; at least a band's worth.
    SheetBands(int columns, int rows, int thumbWidth, int thumbHeight, size_t cellsAhead, SheetRowOutput output);

    /// Returns once the `index`th cell may be read without holding more than `cellsAhead`
    /// cells, or once `givingUp` says the reading ends (it is asked every few milliseconds).
    void waitForRoom(size_t index, const std::function<bool()> &givingUp);

    /// Keeps the cell (0-based, row by row; a larger thumbnail is cut) and writes every band
    /// now complete, on this thread. Throws what the output throws; after that, cells are
    /// dropped.
    void place(size_t index, RgbImage thumbnail, std::string label);

    /// After the last cell: the bands not yet written (cells never placed stay empty) and the
    /// margin below them.
    void finish();

private:
    struct Cell
    {
        RgbImage thumbnail;
        std::string label;
    };

    /// Writes the band from its cells, outside the lock; one thread at a time.
    void writeBand(std::vector<Cell> &cells, const std::vector<bool> &present);
    /// Takes the cells of the next band out of those kept. The caller holds the lock.
    void takeBand(std::vector<Cell> &cells, std::vector<bool> &present);
    bool bandComplete(size_t band) const;

    int m_columns;
    int m_rows;
    int m_thumbWidth;
    int m_thumbHeight;
    size_t m_cellsAhead;
    SheetRowOutput m_output;
    /// A row of background, and the time band's rows being drawn.
    std::vector<uint8_t> m_background;
    std::vector<uint8_t> m_row;
    RgbImage m_labels;

    std::mutex m_mutex;
    std::condition_variable m_bandWritten;
    std::map<size_t, Cell> m_waiting;
    std::vector<int> m_placed;
    size_t m_nextBand = 0;
    bool m_writing = false;
    bool m_failed = false;
};

} // namespace stillmark::snap
