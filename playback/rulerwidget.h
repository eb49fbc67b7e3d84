#pragma once

#include <optional>

#include <QWidget>

#include "ruler.h"

/**
 * The strip that shows the timeline ruler under the main window's toolbar. It keeps the
 * ruler's last drawing and repaints it whenever the strip is exposed; it never draws a new
 * scale by itself. The owner sets its objectName and passes the main window's outer width
 * (frame included) to every operation. Colours come from the palette's button face, labels
 * from the widget's font; when either changes (a switch of the skin), the last drawing is made
 * again in the new look at once. A released mouse button is reported as mouseReleased;
 * presses and moves do nothing. GUI thread only.
 */
class RulerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RulerWidget(QWidget *parent = nullptr);

    void DrawRuler(int windowWidth, int &titleSeconds, int positionSeconds);
    void MoveMarker(int windowWidth, int titleSeconds, int positionSeconds);
    int RulerLabelStep(int titleSeconds) const;
    std::optional<int> positionAtClick(int x, int y, int windowWidth, int titleSeconds) const;

    const TimelineRuler &ruler() const;
    QSize sizeHint() const override;

signals:
    void mouseReleased(int x, int y);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor windowColour() const;

    TimelineRuler m_ruler;
};
