/*
 * Cells handed to place() wait in a map until the lowest unwritten band has its full count. The
 * calling thread that finds it so becomes the writer and sends that band, and the complete ones
 * after it, to the output. The mutex guards the map, the counts, the next band and the two flags;
 * m_row and m_labels are used without it and rely on there being one writer. finish() must come
 * after the last place() has returned, because it does not look at m_writing.
 */
#include "sheetbands.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "sheet.h"

namespace stillmark::snap
{

// The allowance is raised to a full band: with fewer cells, the last cell of the next band would
// wait for that same band to be written, which cannot happen without it.
SheetBands::SheetBands(int columns, int rows, int thumbWidth, int thumbHeight, size_t cellsAhead, SheetRowOutput output)
    : m_columns(columns)
    , m_rows(rows)
    , m_thumbWidth(thumbWidth)
    , m_thumbHeight(thumbHeight)
    , m_cellsAhead(std::max(cellsAhead, size_t(columns)))
    , m_output(std::move(output))
    , m_placed(size_t(rows), 0)
{
    const int width = int(sheetSize(columns, rows, thumbWidth, thumbHeight).first);
    m_labels.width = width;
    m_labels.height = sheetlayout::labelBand;
    m_labels.rgb.resize(size_t(width) * sheetlayout::labelBand * 3);
    RgbImage background;
    background.width = width;
    background.height = 1;
    background.rgb.resize(size_t(width) * 3);
    fillBackground(background);
    m_background = std::move(background.rgb);
    m_row = m_background;
}

// With 4 columns, 8 cells ahead and band 1 next, cells up to 11 pass and cell 12 waits until band
// 1 is written.
void SheetBands::waitForRoom(size_t index, const std::function<bool()> &givingUp)
{
    std::unique_lock lock(m_mutex);
    // Polled: a stop signal or another reader's failure has no way to wake the wait.
    while (index >= m_nextBand * size_t(m_columns) + m_cellsAhead && !m_failed && !givingUp())
        m_bandWritten.wait_for(lock, std::chrono::milliseconds(10));
}

bool SheetBands::bandComplete(size_t band) const
{
    // The range test comes first, as m_nextBand equals m_rows once the last band is out.
    return band < size_t(m_rows) && m_placed[band] == m_columns;
}

void SheetBands::takeBand(std::vector<Cell> &cells, std::vector<bool> &present)
{
    const size_t first = m_nextBand * size_t(m_columns);
    for (size_t k = 0; k < size_t(m_columns); ++k) {
        const auto found = m_waiting.find(first + k);
        present[k] = found != m_waiting.end();
        if (present[k]) {
            cells[k] = std::move(found->second);
            m_waiting.erase(found);
        }
    }
}

void SheetBands::place(size_t index, RgbImage thumbnail, std::string label)
{
    if (index >= size_t(m_columns) * size_t(m_rows))
        return;
    std::unique_lock lock(m_mutex);
    if (m_failed)
        return;
    m_waiting[index] = Cell { std::move(thumbnail), std::move(label) };
    ++m_placed[index / size_t(m_columns)];
    // Whoever is writing takes this band too when it gets to it.
    if (m_writing)
        return;
    // From here until the flag is cleared this thread is the sole writer. The lock is dropped
    // around the output, so other threads can go on storing cells meanwhile.
    m_writing = true;
    std::vector<Cell> cells(static_cast<size_t>(m_columns));
    std::vector<bool> present(static_cast<size_t>(m_columns));
    while (bandComplete(m_nextBand)) {
        takeBand(cells, present);
        lock.unlock();
        try {
            writeBand(cells, present);
        } catch (...) {
            lock.lock();
            m_failed = true;
            m_writing = false;
            m_waiting.clear();
            m_bandWritten.notify_all();
            throw;
        }
        lock.lock();
        // Advanced only after the write, so the cells being written still count against the
        // readers' allowance.
        ++m_nextBand;
        m_bandWritten.notify_all();
    }
    m_writing = false;
}

void SheetBands::finish()
{
    std::vector<Cell> cells(static_cast<size_t>(m_columns));
    std::vector<bool> present(static_cast<size_t>(m_columns));
    std::unique_lock lock(m_mutex);
    // Incomplete bands are written too, their gaps marked false in `present`.
    for (; m_nextBand < size_t(m_rows); ++m_nextBand) {
        takeBand(cells, present);
        writeBand(cells, present);
    }
    for (int y = 0; y < sheetlayout::margin; ++y)
        m_output(m_background.data(), 1);
}

void SheetBands::writeBand(std::vector<Cell> &cells, const std::vector<bool> &present)
{
    using namespace sheetlayout;
    for (int y = 0; y < margin; ++y)
        m_output(m_background.data(), 1);
    for (int y = 0; y < m_thumbHeight; ++y) {
        m_row = m_background;
        for (size_t k = 0; k < cells.size(); ++k) {
            const RgbImage &thumbnail = cells[k].thumbnail;
            if (!present[k] || y >= thumbnail.height)
                continue;
            // With thumbnails 160 wide and a margin of 8, cell 2 starts at 8 + 2 * 168 = 344.
            const int left = margin + int(k) * (m_thumbWidth + margin);
            std::memcpy(
                m_row.data() + size_t(left) * 3, thumbnail.row(y), size_t(std::min(thumbnail.width, m_thumbWidth)) * 3);
        }
        m_output(m_row.data(), 1);
    }
    // A time wider than its cell reaches into the next one, so the band's are drawn together.
    fillBackground(m_labels);
    for (size_t k = 0; k < cells.size(); ++k) {
        if (present[k])
            drawCellLabel(m_labels, margin + int(k) * (m_thumbWidth + margin), 0, m_thumbWidth, cells[k].label);
    }
    m_output(m_labels.rgb.data(), labelBand);
    // Nothing of the band is kept.
    for (Cell &cell : cells)
        cell = Cell {};
}

} // namespace stillmark::snap
