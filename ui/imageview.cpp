/*
 * Shows a picture, or a video frame in its place, under a zoom in a scrollable viewport. imageRect
 * is the shared geometry: it joins the display shape, the zoom and either centring or the scroll
 * bar values, and painting and both position mappings build on it. Code that changes the zoom or
 * the drawn size therefore has to run updateScrollBars and request a repaint. Mouse moves, presses
 * and arrow keys leave as signals, while Ctrl with the wheel zooms here.
 */
#include "imageview.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{
// Both limits are in percent: from a ten-thousandth of the drawn size to a thousand times it.
constexpr double MinZoom = 0.01;
constexpr double MaxZoom = 100000.0;
}

ImageView::ImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_picture(1, 1, QImage::Format_RGB32)
    , m_background(palette().color(QPalette::Window))
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Mouse events reach a scroll area through its viewport, so moves without a pressed button
    // need tracking there.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_picture.fill(m_background);
    // A resize can change the range while the scroll value stays the same; scrollContentsBy is not
    // called then.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { emit viewChanged(); });
}

void ImageView::setPicture(const QImage &picture)
{
    // An RGB32 image is shared without copying its pixels; other formats are converted. A null
    // image stays null and clears the content flag.
    m_picture = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    m_hasContent = !m_picture.isNull();
    updateScrollBars();
    viewport()->update();
}

void ImageView::setZoom(double percent)
{
    // Written as a negation so that NaN is refused too: it fails every comparison and would pass
    // through clamp.
    if (!(percent > 0.0))
        return;
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    updateScrollBars();
    viewport()->update();
    emit viewChanged();
}

void ImageView::fit()
{
    if (m_picture.isNull() || m_picture.width() <= 0 || m_picture.height() <= 0)
        return;
    const QSize area = viewport()->size();
    const QSizeF drawn = shape();
    // Uses the display shape, not the stored size. A shape of 720 x 576 in a viewport of 1440 x
    // 864 gives 200 and 150; the smaller one, 150, keeps both sides inside.
    const double zx = 100.0 * area.width() / drawn.width();
    const double zy = 100.0 * area.height() / drawn.height();
    const double z = std::min(zx, zy);
    if (z > 0.0)
        setZoom(z);
}

void ImageView::blank()
{
    // The size stays, so the scroll bars need no update. A video frame, if set, remains on show.
    m_picture.fill(m_background);
    m_hasContent = false;
    viewport()->update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    // Recolours the surround at the next paint; the picture's own pixels keep their colour.
    m_background = color;
    viewport()->update();
}

void ImageView::resizeCanvas(int width, int height)
{
    if (width <= 0 || height <= 0 || (width == m_picture.width() && height == m_picture.height()))
        return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(m_background);
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Growing from 640 to 720 wide puts the old content at x = 40; shrinking from 720 to 640 gives
    // -40 and crops both sides equally.
    painter.drawImage((width - m_picture.width()) / 2, (height - m_picture.height()) / 2, m_picture);
    painter.end();
    m_picture = std::move(resized);
    updateScrollBars();
    viewport()->update();
}

void ImageView::setVideoFrame(const QImage &frame)
{
    if (frame.isNull() && m_video.isNull())
        return;
    m_video = frame;
    viewport()->update();
}

void ImageView::setDisplayShape(QSize stored, QSize shown)
{
    // Reduces every "off" request to the same pair of empty sizes, so the comparison below
    // recognises a repeated one and emits nothing.
    if (stored.isEmpty() || shown.isEmpty())
        stored = shown = QSize();
    if (stored == m_storedShape && shown == m_shownShape)
        return;
    m_storedShape = stored;
    m_shownShape = shown;
    updateScrollBars();
    viewport()->update();
    emit viewChanged();
}

QSizeF ImageView::shape() const
{
    // With stored 720 x 576 and shown 1024 x 576, a 720 x 576 picture is drawn 1024 wide at 100 %;
    // a picture of another size keeps its own.
    if (!m_storedShape.isEmpty() && m_picture.size() == m_storedShape)
        return QSizeF(m_shownShape);
    return QSizeF(m_picture.size());
}

QSizeF ImageView::scaledSize() const
{
    const QSizeF drawn = shape();
    return QSizeF(drawn.width() * m_zoom / 100.0, drawn.height() * m_zoom / 100.0);
}

QRectF ImageView::imageRect() const
{
    const QSizeF size = scaledSize();
    const QSize area = viewport()->size();
    // Smaller than the viewport: centred; larger: placed by the scroll bars.
    const double x
        = size.width() < area.width() ? (area.width() - size.width()) / 2.0 : -horizontalScrollBar()->value();
    const double y
        = size.height() < area.height() ? (area.height() - size.height()) / 2.0 : -verticalScrollBar()->value();
    return QRectF(QPointF(x, y), size);
}

QPointF ImageView::mapToImage(const QPointF &viewPos) const
{
    const QRectF rect = imageRect();
    // Guards the divisions below against a width or height of zero.
    if (rect.isEmpty())
        return {};
    // Scales by the drawn rectangle instead of the zoom, which also undoes the display shape: 512
    // pixels into a 1024 wide rectangle is column 360 of a 720 wide picture.
    return QPointF((viewPos.x() - rect.x()) * m_picture.width() / rect.width(),
        (viewPos.y() - rect.y()) * m_picture.height() / rect.height());
}

QPointF ImageView::mapToView(const QPointF &imagePos) const
{
    const QRectF rect = imageRect();
    if (m_picture.isNull())
        return rect.topLeft();
    return QPointF(rect.x() + imagePos.x() * rect.width() / m_picture.width(),
        rect.y() + imagePos.y() * rect.height() / m_picture.height());
}

QPoint ImageView::scrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void ImageView::updateScrollBars()
{
    const QSizeF size = scaledSize();
    const QSize area = viewport()->size();
    // Rounded up so that a last partial pixel can be scrolled into view: 1000.4 becomes 1001, and
    // a viewport of 800 gets the range 0 to 201.
    const int w = static_cast<int>(std::ceil(size.width()));
    const int h = static_cast<int>(std::ceil(size.height()));
    horizontalScrollBar()->setRange(0, std::max(0, w - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, h - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    const QRectF target = imageRect();
    // The target comes from the picture even when a frame is shown, so the frame is stretched to
    // the picture's place.
    const QImage &shown = m_video.isNull() ? m_picture : m_video;
    // Smoothing only matters when the image is scaled; at equal size the pixels are drawn
    // unfiltered.
    if (target.size() != QSizeF(shown.size()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shown, QRectF(shown.rect()));
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImageView::scrollContentsBy(int, int)
{
    // The bars already hold their new values, and imageRect reads them during the repaint.
    viewport()->update();
    emit viewChanged();
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit mousePressed(p.x(), p.y(), event->button());
}

void ImageView::enterEvent(QEnterEvent *event)
{
    QAbstractScrollArea::enterEvent(event);
    emit mouseEntered();
}

void ImageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows belong to the window's hot keys, not to scrolling.
        emit specialKey(event->key());
        // Accepted and kept from the base class, which would scroll.
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ImageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The factors are reciprocal, so a step in and a step out cancel: 100, 125, 100.
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        setZoom(m_zoom * factor);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
