#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>

/// The main picture view: holds one picture, shows it under a zoom in percent with scrolling,
/// and can show video frames over the picture's rectangle while a disc plays, so zoom and
/// scroll apply to the video exactly as to a still. Mouse positions are reported in the
/// viewport's client coordinates; arrow keys are reported as special keys.
/// UI thread only.
class ImageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ImageView(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    QImage &picture() { return m_picture; }
    void setPicture(const QImage &picture);
    /// Whether the picture holds something that was put there (a captured or picked frame),
    /// rather than the blank it starts as.
    bool hasContent() const { return m_hasContent; }

    /// Zoom in percent; 100 shows one picture pixel per screen pixel. Zero or less is ignored.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);

    /// Scales the picture to the largest size that fits the viewport entirely, up or down.
    void fit();

    /// Fills the picture with the background colour, keeping its size; it holds no content.
    void blank();

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    /// Changes the picture's size without scaling its content: the old content stays centred,
    /// new area takes the background colour. Zero sizes and the current size change nothing.
    void resizeCanvas(int width, int height);

    /// Draws pictures of `stored` size at `shown` size before the zoom (a disc's video at its
    /// display aspect); pictures of any other size, and all of them after an empty `stored`,
    /// are drawn as they are. Mouse positions map back to the stored picture's pixels.
    void setDisplayShape(QSize stored, QSize shown);

    /// Shows a frame over the picture's rectangle (scaled to it); a null image removes it.
    void setVideoFrame(const QImage &frame);
    const QImage &videoFrame() const { return m_video; }

    /// Maps a viewport position to picture coordinates and back.
    QPointF mapToImage(const QPointF &viewPos) const;
    QPointF mapToView(const QPointF &imagePos) const;

    /// The rectangle that the picture occupies in the viewport.
    QRectF imageRect() const;

    QPoint scrollPosition() const;

signals:
    /// Zoom or scroll position changed.
    void viewChanged();
    void mouseMoved(int x, int y);
    void mousePressed(int x, int y, Qt::MouseButton button);
    void mouseEntered();
    /// An arrow key (Qt::Key_Left, ...) pressed while the view has the focus.
    void specialKey(int key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateScrollBars();
    QSizeF scaledSize() const;
    /// The picture's size as drawn at 100 %.
    QSizeF shape() const;

    QImage m_picture;
    QImage m_video;
    QColor m_background;
    double m_zoom = 100.0;
    QSize m_storedShape;
    QSize m_shownShape;
    bool m_hasContent = false;
};
