/*
 * Lays pictures out in a scrolling grid and paints the rows in view. Full-size pictures go into
 * the store; `thumbnail` scales them on demand and keeps the results in a list ordered by last
 * use, with a map from index to list node. `columns` and `cellRect` define the layout from the
 * viewport width, the thumbnail size and the scroll bars, and painting, hit testing and scrolling
 * all build on them. Whatever alters the count, the thumbnail size or the viewport size must
 * therefore call `updateScrollBars`, and a new thumbnail size must also empty the cache.
 */
#include "thumbnailgrid.h"

#include <algorithm>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

namespace
{
/// Space around each thumbnail, room for its shadow and the selection mark.
constexpr int Gap = 18;
// At 300 x 300 pixels and 4 bytes each, a thumbnail takes 360,000 bytes, so about 186 of them fit.
constexpr size_t CacheLimitBytes = size_t(64) << 20;
/// Diameter of the star that marks a picture.
constexpr int MarkSize = 22;

/// How far the shadow reaches past the picture's edge, and how far it falls down and right.
constexpr int ShadowSpread = 6;
const QPoint ShadowOffset(2, 3);
}

ThumbnailGrid::ThumbnailGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Frames read in time order, whatever the language's direction, like the ruler.
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // `paintEvent` fills the ground itself.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(Gap + m_thumbSize.height() / 4);
    updateScrollBars();
}

void ThumbnailGrid::clear()
{
    // Indices start again from 0, so thumbnails, tool tips, selection and mark, which all go by
    // index, must be dropped with the pictures. The selection goes without a `selectionChanged`.
    m_store.clear();
    m_cache.clear();
    m_cached.clear();
    m_cacheBytes = 0;
    m_selected = -1;
    m_marked = -1;
    m_toolTips.clear();
    updateScrollBars();
    viewport()->update();
}

int ThumbnailGrid::appendImage(const QImage &image)
{
    const int index = m_store.append(image);
    // Comes before `cellRect`, because a scroll bar that appears can narrow the viewport and
    // change the number of columns.
    updateScrollBars();
    const QRect cell = cellRect(index).adjusted(-Gap, -Gap, Gap, Gap);
    if (cell.intersects(viewport()->rect()))
        viewport()->update(cell);
    return index;
}

void ThumbnailGrid::setSelectedIndex(int index)
{
    // -1 is allowed and clears the selection. Choosing the selected picture again emits nothing.
    if (index < -1 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    viewport()->update();
    emit selectionChanged(index);
}

void ThumbnailGrid::setToolTipText(int index, const QString &text)
{
    if (index < 0 || index >= count())
        return;
    // Grows only as far as the highest index given a text, so the list may be shorter than
    // `count()`; `toolTipText` returns an empty string past its end.
    if (m_toolTips.size() <= size_t(index))
        m_toolTips.resize(size_t(index) + 1);
    m_toolTips[size_t(index)] = text;
}

QString ThumbnailGrid::toolTipText(int index) const
{
    return index >= 0 && size_t(index) < m_toolTips.size() ? m_toolTips[size_t(index)] : QString();
}

void ThumbnailGrid::setMarkedIndex(int index)
{
    if (index < -1 || index >= count() || index == m_marked)
        return;
    m_marked = index;
    viewport()->update();
}

void ThumbnailGrid::selectLast()
{
    if (count() == 0)
        return;
    setSelectedIndex(count() - 1);
    // The cell is in viewport coordinates, so its overhang is the distance to scroll: a bottom at
    // 650 in a viewport 600 high moves the bar on by 50.
    const QRect cell = cellRect(m_selected).adjusted(-Gap / 2, -Gap / 2, Gap / 2, Gap / 2);
    QScrollBar *bar = verticalScrollBar();
    if (cell.bottom() > viewport()->height())
        bar->setValue(bar->value() + cell.bottom() - viewport()->height());
    else if (cell.top() < 0)
        bar->setValue(bar->value() + cell.top());
}

void ThumbnailGrid::setThumbWidth(int width)
{
    // At least 1, which keeps the divisions by the cell size in the layout code valid.
    m_thumbSize.setWidth(std::max(1, width));
    thumbSizeChanged();
}

void ThumbnailGrid::setThumbHeight(int height)
{
    m_thumbSize.setHeight(std::max(1, height));
    thumbSizeChanged();
}

void ThumbnailGrid::thumbSizeChanged()
{
    // The cached thumbnails were scaled to the old size. The list, the map and the byte count
    // describe the same set and must be reset together.
    m_cache.clear();
    m_cached.clear();
    m_cacheBytes = 0;
    verticalScrollBar()->setSingleStep(Gap + m_thumbSize.height() / 4);
    updateScrollBars();
    viewport()->repaint();
}

int ThumbnailGrid::columns() const
{
    // A viewport 1000 wide with thumbnails of 300 gives (1000 - 18) / 318 = 3 columns. One column
    // remains however narrow the view is; the horizontal bar then reaches the rest.
    return std::max(1, (viewport()->width() - Gap) / (m_thumbSize.width() + Gap));
}

QRect ThumbnailGrid::cellRect(int index) const
{
    // With 3 columns, index 4 lies in column 1 of row 1, so its cell starts at 18 + 318 = 336 both
    // ways before scrolling is taken off.
    const int perRow = columns();
    const int x = Gap + (index % perRow) * (m_thumbSize.width() + Gap) - horizontalScrollBar()->value();
    const int y = Gap + (index / perRow) * (m_thumbSize.height() + Gap) - verticalScrollBar()->value();
    return { x, y, m_thumbSize.width(), m_thumbSize.height() };
}

QRect ThumbnailGrid::thumbnailRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QRect cell = cellRect(index);
    // The cached thumbnail gives the exact size; otherwise it is worked out from the stored
    // dimensions, without reading the picture back.
    const auto found = m_cached.find(index);
    const QSize size = found != m_cached.end() ? found->second->second.size()
                                               : m_store.size(index).scaled(m_thumbSize, Qt::KeepAspectRatio);
    return { cell.x() + (cell.width() - size.width()) / 2, cell.y() + (cell.height() - size.height()) / 2, size.width(),
        size.height() };
}

int ThumbnailGrid::indexAt(const QPoint &point) const
{
    const int perRow = columns();
    // Shifting by half a gap gives each cell the 9 pixels around it, so a click between two
    // pictures goes to the nearer one. Negative values are turned away before the division, which
    // would round -5 / 318 to column 0.
    const int x = point.x() + horizontalScrollBar()->value() - Gap / 2;
    const int y = point.y() + verticalScrollBar()->value() - Gap / 2;
    if (x < 0 || y < 0)
        return -1;
    const int column = x / (m_thumbSize.width() + Gap);
    const int row = y / (m_thumbSize.height() + Gap);
    if (column >= perRow)
        return -1;
    const int index = row * perRow + column;
    return index < count() && cellRect(index).adjusted(-Gap / 2, -Gap / 2, Gap / 2, Gap / 2).contains(point) ? index
                                                                                                             : -1;
}

void ThumbnailGrid::updateScrollBars()
{
    const int perRow = columns();
    // Rounds up: 7 pictures in 3 columns make 3 rows, 18 + 3 * 318 = 972 pixels high, and a
    // viewport 600 high scrolls from 0 to 372.
    const int rows = (count() + perRow - 1) / perRow;
    const int contentHeight = Gap + rows * (m_thumbSize.height() + Gap);
    const int contentWidth = 2 * Gap + m_thumbSize.width();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
}

const QImage &ThumbnailGrid::shadowFor(const QSize &size)
{
    // Only the last size is kept, so a run of pictures of equal shape shares one shadow. The
    // returned reference shows another shadow once a different size is asked for.
    if (size == m_shadowSize)
        return m_shadow;
    m_shadowSize = size;
    m_shadow = QImage(size + QSize(2 * ShadowSpread, 2 * ShadowSpread), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    QPainter painter(&m_shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Layers that widen and fade give a blurred edge without blurring anything.
    const QRect picture(QPoint(ShadowSpread, ShadowSpread), size);
    // Alpha rises from 9 at a spread of 6 to 34 at a spread of 1, and the layers add up, so the
    // shadow is darkest next to the picture.
    for (int spread = ShadowSpread; spread >= 1; --spread) {
        painter.setBrush(QColor(0, 0, 0, 9 + (ShadowSpread - spread) * 5));
        painter.drawRoundedRect(picture.adjusted(-spread, -spread, spread, spread), spread, spread);
    }
    return m_shadow;
}

const QImage &ThumbnailGrid::thumbnail(int index)
{
    if (const auto found = m_cached.find(index); found != m_cached.end()) {
        // `splice` moves the node to the front without invalidating iterators, so the map entry
        // stays right.
        m_cache.splice(m_cache.begin(), m_cache, found->second);
        return found->second->second;
    }
    QImage thumb = m_store.image(index).scaled(m_thumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_cacheBytes += size_t(thumb.sizeInBytes());
    // Goes in at the front before the trimming below, which takes from the back and leaves at
    // least 64, so the new thumbnail survives and the returned reference is good.
    m_cache.emplace_front(index, std::move(thumb));
    m_cached[index] = m_cache.begin();
    // Keep at least what one screen shows, whatever its size.
    while (m_cacheBytes > CacheLimitBytes && m_cache.size() > 64) {
        m_cacheBytes -= size_t(m_cache.back().second.sizeInBytes());
        m_cached.erase(m_cache.back().first);
        m_cache.pop_back();
    }
    return m_cache.front().second;
}

namespace
{
/// The ground the thumbnails lie on: a shade under the palette's base, so a light look gives
/// a light ground and the dark skin a dark one.
QColor groundOf(const QPalette &palette)
{
    // `darker(104)` divides the brightness by 1.04, `lighter(115)` multiplies it by 1.15.
    const QColor base = palette.color(QPalette::Base);
    return base.lightness() > 128 ? base.darker(104) : base.lighter(115);
}

/// A five-pointed star in a ring, at the top right of a picture.
void drawMark(QPainter &painter, const QRect &picture)
{
    const QRectF ring(picture.right() - MarkSize - 3, picture.top() + 4, MarkSize, MarkSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawEllipse(ring);
    QPainterPath star;
    const QPointF centre = ring.center();
    // Ten points 36 degrees apart, starting straight up, alternate between an outer radius of 0.42
    // * 22 = 9.24 and an inner one of 3.96; the tips stay inside the ring, whose radius is 11.
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0 ? 0.42 : 0.18) * MarkSize;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 150, 0));
    painter.drawPath(star);
    painter.restore();
}
}

void ThumbnailGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), groundOf(palette()));
    const int perRow = columns();
    const int rowHeight = m_thumbSize.height() + Gap;
    // Scrolled to 700 in a viewport 600 high, rows (700 - 18) / 318 = 2 to 1300 / 318 = 4 are
    // looked at, which is indices 6 to 14 with 3 columns.
    const int firstRow = std::max(0, (verticalScrollBar()->value() - Gap) / rowHeight);
    const int lastRow = (verticalScrollBar()->value() + viewport()->height()) / rowHeight;
    const int end = std::min(count(), (lastRow + 1) * perRow);
    for (int index = firstRow * perRow; index < end; ++index) {
        const QRect cell = cellRect(index);
        // Tested before `thumbnail` is called, so a small repaint does not read back and scale
        // pictures outside it. The margin takes in the shadow and the selection frame.
        if (!cell.adjusted(-Gap, -Gap, Gap, Gap).intersects(event->rect()))
            continue;
        const QImage &thumb = thumbnail(index);
        const QRect picture(cell.x() + (cell.width() - thumb.width()) / 2,
            cell.y() + (cell.height() - thumb.height()) / 2, thumb.width(), thumb.height());
        // The highlight frame takes the place of the shadow.
        if (index == m_selected) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            painter.drawRoundedRect(picture.adjusted(-6, -6, 6, 6), 5, 5);
            painter.setRenderHint(QPainter::Antialiasing, false);
        } else {
            painter.drawImage(
                picture.topLeft() + ShadowOffset - QPoint(ShadowSpread, ShadowSpread), shadowFor(picture.size()));
        }
        painter.drawImage(picture.topLeft(), thumb);
        if (index == m_marked)
            drawMark(painter, picture);
    }
}

bool ThumbnailGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Between pictures `indexAt` gives -1, whose text is empty, so a tip still showing is
        // hidden.
        const QString text = toolTipText(indexAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ThumbnailGrid::changeEvent(QEvent *event)
{
    // The skin changes the palette; the ground follows at once.
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(event);
}

void ThumbnailGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position().toPoint());
    // A click on empty ground leaves the selection as it is.
    if (index >= 0)
        setSelectedIndex(index);
}

void ThumbnailGrid::keyPressEvent(QKeyEvent *event)
{
    // Keeps the base class from scrolling on arrow and page keys and lets the parent widget have
    // them.
    event->ignore();
}

void ThumbnailGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ThumbnailGrid::scrollContentsBy(int, int)
{
    // Cells take their place from the scroll bars at paint time, so nothing needs moving, only
    // repainting.
    viewport()->update();
}
