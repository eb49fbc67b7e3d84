#pragma once

#include <array>
#include <vector>

#include <QWidget>

#include "tones.h"

/// A histogram, levels 0 .. 255 from left to right, with optional upright marks at levels
/// (the ends of a range, the black and white points). UI thread only.
class HistogramView : public QWidget
{
    Q_OBJECT

public:
    explicit HistogramView(QWidget *parent = nullptr);

    void setCounts(const std::array<uint32_t, 256> &counts);
    void setMarks(std::vector<int> levels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<uint32_t, 256> m_counts {};
    std::vector<int> m_marks;
};

/// A tone curve drawn over a histogram: a click adds a point, a drag moves one, a drag out
/// of the square (or a right click) removes it; the two end points stay but may move up and
/// down. UI thread only.
class CurveEditor : public QWidget
{
    Q_OBJECT

public:
    explicit CurveEditor(QWidget *parent = nullptr);

    void setCounts(const std::array<uint32_t, 256> &counts);
    const std::vector<stillmark::imaging::CurvePoint> &points() const { return m_points; }
    void setPoints(std::vector<stillmark::imaging::CurvePoint> points);

signals:
    void pointsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF square() const;
    stillmark::imaging::CurvePoint toLevels(const QPointF &position) const;
    QPointF toWidget(const stillmark::imaging::CurvePoint &point) const;
    int pointNear(const QPointF &position) const;

    std::array<uint32_t, 256> m_counts {};
    std::vector<stillmark::imaging::CurvePoint> m_points { { 0, 0 }, { 255, 255 } };
    int m_dragged = -1;
};
