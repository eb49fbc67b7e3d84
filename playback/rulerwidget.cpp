/*
 * Shows the ruler's backing image on screen and reports mouse releases. A drawing call passes the
 * look, size and times to the TimelineRuler member, which draws into its own image, and then
 * schedules a repaint; paintEvent only copies that image. Mapping a click to a time is left to the
 * caller, through positionAtClick.
 */
#include "rulerwidget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

RulerWidget::RulerWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(TimelineRuler::StripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent covers every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerWidget::DrawRuler(int windowWidth, int &titleSeconds, int positionSeconds)
{
    // Colour and font go in before the drawing, because the ruler applies them only when it next
    // draws.
    m_ruler.setWindowColour(windowColour());
    m_ruler.setFont(font());
    m_ruler.DrawRuler(windowWidth, size(), titleSeconds, positionSeconds);
    update();
}

void RulerWidget::MoveMarker(int windowWidth, int titleSeconds, int positionSeconds)
{
    m_ruler.MoveMarker(windowWidth, titleSeconds, positionSeconds);
    update();
}

int RulerWidget::RulerLabelStep(int titleSeconds) const
{
    return m_ruler.RulerLabelStep(titleSeconds);
}

std::optional<int> RulerWidget::positionAtClick(int x, int y, int windowWidth, int titleSeconds) const
{
    return m_ruler.positionAtClick(x, y, windowWidth, titleSeconds);
}

const TimelineRuler &RulerWidget::ruler() const
{
    return m_ruler;
}

QSize RulerWidget::sizeHint() const
{
    return { 200, TimelineRuler::StripHeight };
}

void RulerWidget::changeEvent(QEvent *event)
{
    // The strip shows a picture drawn earlier; without this it would keep the old look until
    // the next title or resize drew it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_ruler.setWindowColour(windowColour());
        m_ruler.setFont(font());
        m_ruler.redraw();
        update();
    }
    QWidget::changeEvent(event);
}

void RulerWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QImage &image = m_ruler.image();
    // The strip may have grown since the last drawing; what lies beyond it is plain background.
    const QRegion uncovered = QRegion(event->rect()) - QRegion(image.rect());
    for (const QRect &rect : uncovered)
        painter.fillRect(rect, windowColour());
    // Source and target use the same coordinates, so the image is never scaled. With an image 800
    // wide on a strip now 1000 wide, columns 0 to 799 are copied and 800 to 999 were filled above.
    const QRect drawn = event->rect() & image.rect();
    if (!drawn.isEmpty())
        painter.drawImage(drawn.topLeft(), image, drawn);
}

void RulerWidget::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would pass to the parent, and Qt would then send the matching release there
    // instead of here.
    event->accept();
}

void RulerWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void RulerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // While the button is held the widget keeps the mouse, so the point may lie outside the strip,
    // even at negative coordinates.
    const QPoint point = event->position().toPoint();
    emit mouseReleased(point.x(), point.y());
}

QColor RulerWidget::windowColour() const
{
    return palette().color(QPalette::Button);
}
