#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include "picture.h"

class QDoubleSpinBox;
class QSlider;

/// A number chosen with a slider or typed in a box beside it. Values with a scale of 10 or
/// 100 get one or two decimals. While the slider is dragged, valueChanged follows it unless
/// tracking is off, in which case it comes on release. UI thread only.
class ValueControl : public QWidget
{
    Q_OBJECT

public:
    ValueControl(double minimum, double maximum, double value, int scale = 1, QWidget *parent = nullptr);

    double value() const;
    int intValue() const { return static_cast<int>(std::lround(value())); }
    void setValue(double value);
    void setRange(double minimum, double maximum);
    void setTracking(bool on);
    QSlider *slider() const { return m_slider; }
    QDoubleSpinBox *box() const { return m_box; }

signals:
    void valueChanged();

private:
    QSlider *m_slider;
    QDoubleSpinBox *m_box;
    int m_scale;
};

/// A button that shows a colour and lets the user pick another.
class ColourButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColourButton(const QColor &colour, QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    stillmark::imaging::Rgb rgb() const;

signals:
    void colourChanged();

private:
    void choose();

    QColor m_colour;
};
