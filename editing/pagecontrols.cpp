/*
 * Provides a slider paired with a number box, and a button that holds a colour. The box keeps the
 * value, while the slider stores whole positions equal to the value times m_scale. Moving either
 * one sets the other with its signals blocked, then emits valueChanged. The colour button redraws
 * its swatch and emits colourChanged whenever a colour is set.
 */
#include "pagecontrols.h"

#include <cmath>

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>

ValueControl::ValueControl(double minimum, double maximum, double value, int scale, QWidget *parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_box(new QDoubleSpinBox(this))
    , m_scale(scale)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_box);
    m_box->setDecimals(scale >= 100 ? 2 : scale >= 10 ? 1 : 0);
    // One arrow click equals one slider position: 0.1 at a scale of 10.
    m_box->setSingleStep(1.0 / scale);
    m_box->setMinimumWidth(80);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        {
            // Without the block the box would report back and valueChanged would come twice for
            // one move.
            const QSignalBlocker quiet(m_box);
            m_box->setValue(double(position) / m_scale);
        }
        emit valueChanged();
    });
    // The box reports once typing is done, or at once for its arrows.
    connect(m_box, &QDoubleSpinBox::valueChanged, this, [this](double typed) {
        {
            const QSignalBlocker quiet(m_slider);
            // Rounds instead of cutting off, since 0.29 * 100 falls just below 29 in floating
            // point.
            m_slider->setValue(static_cast<int>(std::lround(typed * m_scale)));
        }
        emit valueChanged();
    });
    // After the links, so the slider starts where the box does.
    setRange(minimum, maximum);
    setValue(value);
}

double ValueControl::value() const
{
    return m_box->value();
}

void ValueControl::setValue(double value)
{
    m_box->setValue(value);
}

void ValueControl::setRange(double minimum, double maximum)
{
    // Clamping to the new range may change the value without a valueChanged, so a caller that
    // needs one must report it itself.
    const QSignalBlocker quietSlider(m_slider);
    const QSignalBlocker quietBox(m_box);
    m_slider->setRange(
        static_cast<int>(std::lround(minimum * m_scale)), static_cast<int>(std::lround(maximum * m_scale)));
    m_box->setRange(minimum, maximum);
}

void ValueControl::setTracking(bool on)
{
    m_slider->setTracking(on);
}

ColourButton::ColourButton(const QColor &colour, QWidget *parent)
    : QPushButton(parent)
{
    setColour(colour);
    connect(this, &QPushButton::clicked, this, &ColourButton::choose);
}

void ColourButton::setColour(const QColor &colour)
{
    m_colour = colour;
    QPixmap swatch(40, 14);
    swatch.fill(colour);
    setIcon(QIcon(swatch));
    setIconSize(swatch.size());
    emit colourChanged();
}

stillmark::imaging::Rgb ColourButton::rgb() const
{
    return { static_cast<uint8_t>(m_colour.red()), static_cast<uint8_t>(m_colour.green()),
        static_cast<uint8_t>(m_colour.blue()) };
}

void ColourButton::choose()
{
    // Cancelling the dialog returns an invalid colour, which leaves the present one in place.
    const QColor picked = QColorDialog::getColor(m_colour, this);
    if (picked.isValid())
        setColour(picked);
}
