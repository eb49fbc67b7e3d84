/*
 * Paints a picture scaled and centred in a widget, or a message in its place, and turns
 * left-button drags into rectangles in picture pixels. pictureRect works out where the picture
 * lies; painting, the outline and toPicture all use it, so mouse positions match what is drawn.
 * The setters store their value and ask for a repaint. A drag lives in m_dragStart from press to
 * release, kept in widget coordinates and converted for each event.
 */
#include "picturepane.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

PicturePane::PicturePane(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PicturePane::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_message.clear();
    update();
}

void PicturePane::setMessage(const QString &text)
{
    // The picture is kept underneath; the next setPicture clears the message.
    m_message = text;
    update();
}

void PicturePane::setScaleReference(const QSize &size)
{
    m_reference = size;
    update();
}

void PicturePane::setOutline(std::optional<QRect> outline)
{
    m_outline = outline;
    update();
}

QRectF PicturePane::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    // An unset reference is -1 by -1, so max picks the picture's own size.
    const double fitWidth = std::max(m_picture.width(), m_reference.width());
    const double fitHeight = std::max(m_picture.height(), m_reference.height());
    // In a 400 by 300 pane, a 200 by 100 picture with an 800 by 600 reference gets scale 0.5 and
    // is drawn 100 by 50 at (150, 125).
    const double scale = std::min({ 1.0, width() / fitWidth, height() / fitHeight });
    const QSizeF size(m_picture.width() * scale, m_picture.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPoint PicturePane::toPicture(const QPoint &widgetPos) const
{
    const QRectF area = pictureRect();
    if (area.isEmpty())
        return {};
    const double scale = area.width() / m_picture.width();
    const int x = static_cast<int>((widgetPos.x() - area.left()) / scale);
    const int y = static_cast<int>((widgetPos.y() - area.top()) / scale);
    // Positions in the margin land on the nearest edge pixel. With the numbers in pictureRect, the
    // widget position (175, 150) gives pixel (50, 50).
    return { std::clamp(x, 0, m_picture.width() - 1), std::clamp(y, 0, m_picture.height() - 1) };
}

void PicturePane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_message.isEmpty()) {
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    if (m_picture.isNull())
        return;
    const QRectF area = pictureRect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_picture);
    if (m_outline) {
        const double scale = area.width() / m_picture.width();
        const QRectF outline(area.left() + m_outline->x() * scale, area.top() + m_outline->y() * scale,
            m_outline->width() * scale, m_outline->height() * scale);
        // Two dashes of opposite colours stay visible over any picture.
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.drawRect(outline);
        painter.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        painter.drawRect(outline);
    }
}

// Needs m_dragStart to be set. QRect's two-point constructor counts both corners: pixels (10, 20)
// and (4, 25) give a rectangle at (4, 20), 7 wide and 6 high.
QRect PicturePane::dragRect(const QPoint &to) const
{
    const QPoint a = toPicture(*m_dragStart);
    const QPoint b = toPicture(to);
    return QRect(
        QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void PicturePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_picture.isNull())
        return;
    m_dragStart = event->position().toPoint();
    emit dragged(dragRect(*m_dragStart), false);
}

void PicturePane::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStart)
        emit dragged(dragRect(event->position().toPoint()), false);
}

void PicturePane::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton)
        return;
    // Worked out before the reset, since dragRect reads m_dragStart.
    const QRect rectangle = dragRect(event->position().toPoint());
    m_dragStart.reset();
    emit dragged(rectangle, true);
}
