/*
 * Draws level histograms and lets the user shape a tone curve over one. Both widgets store what
 * their setters receive and repaint through update(), sharing one drawing helper. In the curve
 * editor a press picks or inserts a point, moves shift it and the release ends the drag, with
 * m_dragged carrying the point's index between these events. Points stay sorted by x with no two
 * user-placed points in one column, which the insertion, the drag limits and the end-point tests
 * rely on. User edits emit pointsChanged, but setPoints() does not.
 */
#include "toneviews.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace im = stillmark::imaging;

namespace
{

// Bars scaled to the tallest count but one, so a single huge level (a black border) does not
// flatten the rest.
void drawHistogram(QPainter &painter, const QRectF &area, const std::array<uint32_t, 256> &counts, const QColor &colour)
{
    std::array<uint32_t, 256> sorted = counts;
    // Index 254 of 256 is the second largest count. With 100000 black pixels and 400 at the next
    // tallest level, top is 400. The work is done on a copy because nth_element reorders its
    // input.
    std::nth_element(sorted.begin(), sorted.begin() + 254, sorted.end());
    // The floor of 1 avoids dividing by zero when the histogram is empty or has a single filled
    // level.
    const double top = std::max<double>(1.0, sorted[254]);
    painter.setPen(colour);
    for (int level = 0; level < 256; ++level) {
        // The half puts the line in the middle of its level's slot: in an area 512 wide, level 0
        // lies 1 pixel from the left and level 255 at 511.
        const double x = area.left() + (level + 0.5) * area.width() / 256.0;
        // The tallest level can exceed top, so its bar is cut at the full height.
        const double h = std::min(1.0, counts[level] / top) * area.height();
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() - h));
    }
}

}

HistogramView::HistogramView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(256, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HistogramView::setCounts(const std::array<uint32_t, 256> &counts)
{
    m_counts = counts;
    update();
}

void HistogramView::setMarks(std::vector<int> levels)
{
    m_marks = std::move(levels);
    update();
}

void HistogramView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(area, palette().color(QPalette::Base));
    drawHistogram(painter, area, m_counts, palette().color(QPalette::Text));
    painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
    for (int level : m_marks) {
        // The same formula as for the bars, so a mark falls on the bar of its level.
        const double x = area.left() + (level + 0.5) * area.width() / 256.0;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
}

CurveEditor::CurveEditor(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CurveEditor::setCounts(const std::array<uint32_t, 256> &counts)
{
    m_counts = counts;
    update();
}

void CurveEditor::setPoints(std::vector<im::CurvePoint> points)
{
    m_points = std::move(points);
    // The mouse handlers take the first and last entries as the fixed ends and an entry's
    // neighbours as its limits, so the order by x must hold from the start.
    std::sort(m_points.begin(), m_points.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
    update();
}

QRectF CurveEditor::square() const
{
    // The 12 pixels leave at least 6 on each side, room for the end points' circles of radius 4. A
    // widget of 300 by 200 gives a side of 188 at left 56, top 6.
    const double side = std::min(width(), height()) - 12.0;
    return { (width() - side) / 2.0, (height() - side) / 2.0, side, side };
}

// Widget y grows downwards and levels grow upwards, hence the distance from the bottom. Halfway
// across a square 188 wide is 127.5, rounded to 128. Clamping keeps a drag outside the square
// within 0 to 255.
im::CurvePoint CurveEditor::toLevels(const QPointF &position) const
{
    const QRectF area = square();
    const int x = static_cast<int>(std::lround((position.x() - area.left()) / area.width() * 255.0));
    const int y = static_cast<int>(std::lround((area.bottom() - position.y()) / area.height() * 255.0));
    return { std::clamp(x, 0, 255), std::clamp(y, 0, 255) };
}

QPointF CurveEditor::toWidget(const im::CurvePoint &point) const
{
    const QRectF area = square();
    return { area.left() + point.x / 255.0 * area.width(), area.bottom() - point.y / 255.0 * area.height() };
}

// Distance is measured in widget pixels, not levels, so the catch radius stays 6 at any size.
// Where circles overlap, the lower index wins; -1 means no hit.
int CurveEditor::pointNear(const QPointF &position) const
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (QLineF(toWidget(m_points[i]), position).length() <= 6.0)
            return static_cast<int>(i);
    }
    return -1;
}

void CurveEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = square();
    painter.fillRect(area, palette().color(QPalette::Base));
    drawHistogram(painter, area, m_counts, palette().color(QPalette::Midlight));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    for (int i = 1; i < 4; ++i) {
        painter.drawLine(QPointF(area.left() + area.width() * i / 4, area.top()),
            QPointF(area.left() + area.width() * i / 4, area.bottom()));
        painter.drawLine(QPointF(area.left(), area.top() + area.height() * i / 4),
            QPointF(area.right(), area.top() + area.height() * i / 4));
    }
    // The line is drawn from the 256-entry table rather than by joining the points, so it shows
    // the value computed for each level.
    const std::array<uint8_t, 256> table = im::curveTable(m_points);
    QPainterPath path;
    for (int level = 0; level < 256; ++level) {
        const QPointF at = toWidget({ level, table[level] });
        if (level == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    painter.setPen(QPen(palette().color(QPalette::Text), 2));
    painter.drawPath(path);
    painter.setBrush(palette().color(QPalette::Highlight));
    for (const im::CurvePoint &point : m_points)
        painter.drawEllipse(toWidget(point), 4, 4);
}

void CurveEditor::mousePressEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    const int near = pointNear(position);
    const bool end = near == 0 || near == static_cast<int>(m_points.size()) - 1;
    if (event->button() == Qt::RightButton) {
        if (near >= 0 && !end) {
            m_points.erase(m_points.begin() + near);
            update();
            emit pointsChanged();
        }
        return;
    }
    if (event->button() != Qt::LeftButton || !square().contains(position))
        return;
    // Picking up a point changes nothing yet, so no signal is sent until it moves.
    if (near >= 0) {
        m_dragged = near;
        return;
    }
    const im::CurvePoint added = toLevels(position);
    // Finds the first point not left of the new one, which is where it must go to keep the order.
    // With ends at 0 and 255, a click at x 100 goes in at index 1; a column already taken is
    // refused.
    const auto at = std::find_if(m_points.begin(), m_points.end(), [&](const auto &p) { return p.x >= added.x; });
    if (at != m_points.end() && at->x == added.x)
        return;
    // Two statements: the insertion may move the points, so begin() must come after it.
    const auto inserted = m_points.insert(at, added);
    // The new point is picked up at once, so the same press can go on to drag it.
    m_dragged = static_cast<int>(inserted - m_points.begin());
    update();
    emit pointsChanged();
}

void CurveEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged < 0)
        return;
    // An inner point keeps at least one level from its neighbours: between 100 and 140 it can
    // reach 101 to 139. Columns therefore stay distinct and a drag cannot change the order, which
    // keeps m_dragged valid.
    im::CurvePoint moved = toLevels(event->position());
    const int last = static_cast<int>(m_points.size()) - 1;
    // The end points move only up and down; the others stay between their neighbours.
    if (m_dragged == 0 || m_dragged == last)
        moved.x = m_points[m_dragged].x;
    else
        moved.x = std::clamp(moved.x, m_points[m_dragged - 1].x + 1, m_points[m_dragged + 1].x - 1);
    m_points[m_dragged] = moved;
    update();
    emit pointsChanged();
}

void CurveEditor::mouseReleaseEvent(QMouseEvent *event)
{
    const int last = static_cast<int>(m_points.size()) - 1;
    // While dragged outside, the point only sticks to the edge; it is removed if the release comes
    // more than 12 pixels beyond the square. The index test spares both ends.
    if (m_dragged > 0 && m_dragged < last && !square().adjusted(-12, -12, 12, 12).contains(event->position())) {
        m_points.erase(m_points.begin() + m_dragged);
        update();
        emit pointsChanged();
    }
    // Cleared on every release, so later moves do nothing until another press.
    m_dragged = -1;
}
