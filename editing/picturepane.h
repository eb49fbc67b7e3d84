#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

/// One pane of the preview window: a picture scaled to fit (never enlarged past 100 %),
/// centred, with an optional outline in picture coordinates. A drag with the left button is
/// reported as a rectangle in picture pixels, a click as a one-pixel rectangle. UI thread only.
class PicturePane : public QWidget
{
    Q_OBJECT

public:
    explicit PicturePane(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    /// A text shown instead of the picture (why there is no result).
    void setMessage(const QString &text);
    void setOutline(std::optional<QRect> outline);
    /// Shows the picture at the scale that fits this size (or the picture, if larger), so a
    /// result beside its source keeps their sizes in proportion.
    void setScaleReference(const QSize &size);

    /// Where a widget position falls in the picture, clipped to it.
    QPoint toPicture(const QPoint &widgetPos) const;
    QRectF pictureRect() const;

signals:
    /// `finished` is false while the button is still down.
    void dragged(const QRect &rectangle, bool finished);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect dragRect(const QPoint &to) const;

    QImage m_picture;
    QString m_message;
    std::optional<QRect> m_outline;
    QSize m_reference;
    std::optional<QPoint> m_dragStart;
};
