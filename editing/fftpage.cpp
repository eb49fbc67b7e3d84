/*
 * Filters a picture by frequency and lets the user set the band on a drawing of its spectrum.
 * setSource hands the spectrum to the view; a press or drag there goes through clicked to one of
 * the two radius controls, and the page's changed signal brings the new radii back to the view as
 * circles. Radii are percentages of half the shorter side throughout, so they do not depend on the
 * size on screen.
 */
#include "fftpage.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

#include "fft.h"
#include "pagecontrols.h"

namespace stillmark::editing
{

namespace im = stillmark::imaging;

namespace
{

/// The spectrum scaled to fit, with the kept band's edges as circles.
class SpectrumView : public QWidget
{
public:
    // Called with a distance from the centre, at most 150, and true for the right button. While it
    // is empty, the mouse does nothing.
    std::function<void(double percent, bool outer)> clicked;

    explicit SpectrumView(QWidget *parent)
        : QWidget(parent)
    {
        setMinimumSize(200, 160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setSpectrum(const QImage &spectrum)
    {
        m_spectrum = spectrum;
        update();
    }
    void setRadii(double inner, double outer, bool band)
    {
        m_inner = inner;
        m_outer = outer;
        m_band = band;
        update();
    }

protected:
    // The spectrum's place in the widget, centred with its proportions kept. A 200 x 100 spectrum
    // in a 400 x 300 widget gets scale 2 and lies at (0, 50), 400 x 200.
    QRectF area() const
    {
        if (m_spectrum.isNull())
            return {};
        const double scale = std::min(double(width()) / m_spectrum.width(), double(height()) / m_spectrum.height());
        const QSizeF size(m_spectrum.width() * scale, m_spectrum.height() * scale);
        return { QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size };
    }
    // Percent of half the shorter side, on screen.
    double unit() const
    {
        // For a spectrum shown at 400 x 200 this is 200 / 2 / 100, one pixel per percent. Without
        // a spectrum it is 0.
        const QRectF shown = area();
        return std::min(shown.width(), shown.height()) / 2.0 / 100.0;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_spectrum.isNull())
            return;
        const QRectF shown = area();
        painter.drawImage(shown, m_spectrum);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = shown.center();
        painter.setPen(QPen(Qt::green, 1.5));
        painter.drawEllipse(centre, m_inner * unit(), m_inner * unit());
        if (m_band) {
            painter.setPen(QPen(Qt::cyan, 1.5));
            painter.drawEllipse(centre, m_outer * unit(), m_outer * unit());
        }
    }
    void mousePressEvent(QMouseEvent *event) override { report(event); }
    // Mouse tracking is off by default, so moves arrive only while a button is held and a drag
    // keeps changing the radius.
    void mouseMoveEvent(QMouseEvent *event) override { report(event); }

private:
    void report(QMouseEvent *event)
    {
        // The last test keeps the division below from dividing by zero.
        if (!clicked || m_spectrum.isNull() || unit() <= 0)
            return;
        const double distance = QLineF(area().center(), event->position()).length() / unit();
        // buttons() is the set of buttons held down; button() names none during a move. With both
        // held, the right one decides.
        clicked(std::min(150.0, distance), (event->buttons() & Qt::RightButton) != 0);
    }

    QImage m_spectrum;
    double m_inner = 0;
    double m_outer = 0;
    bool m_band = false;
};

class FftPage : public PreviewPage
{
public:
    explicit FftPage(Translate translate)
        : PreviewPage(QStringLiteral("FFT"), "peFFT", std::move(translate))
    {
        m_view = new SpectrumView(this);
        addRow("Spectrum", QString(), m_view);
        m_band = addChoice("ComboFilter", QStringLiteral("Filter"),
            { QStringLiteral("Low pass"), QStringLiteral("High pass"), QStringLiteral("Band pass") });
        m_inner = addValue("InnerRadius", QStringLiteral("Inner radius, %"), 0, 150, 20);
        m_outer = addValue("OuterRadius", QStringLiteral("Outer radius, %"), 0, 150, 60);
        // Three transforms per result: the preview follows on release, not every step.
        m_inner->setTracking(false);
        m_outer->setTracking(false);
        // The filter choice is not looked at here, so a right click sets the outer value even when
        // no outer circle is drawn.
        m_view->clicked
            = [this](double percent, bool outer) { (outer ? m_outer : m_inner)->setValue(std::round(percent)); };
        connect(this, &PreviewPage::changed, this, &FftPage::showRadii);
        showRadii();
    }
    void setSource(const cv::Mat &source) override
    {
        const cv::Mat view = im::spectrum(source);
        // This QImage only borrows the matrix's memory, which goes when view does, so copy() is
        // needed to give the widget its own pixels. The step is passed because matrix rows may be
        // padded.
        m_view->setSpectrum(
            QImage(view.data, view.cols, view.rows, static_cast<qsizetype>(view.step), QImage::Format_Grayscale8)
                .copy());
    }
    Operation operation() const override
    {
        const im::FrequencyParams params { static_cast<im::FrequencyBand>(m_band->currentIndex()), m_inner->value(),
            m_outer->value() };
        return [params](const cv::Mat &picture) { return im::frequencyFilter(picture, params); };
    }

private:
    void showRadii()
    {
        // Index 2 is "Band pass", the one choice for which the view draws a second circle.
        m_outer->setEnabled(m_band->currentIndex() == 2);
        m_view->setRadii(m_inner->value(), m_outer->value(), m_band->currentIndex() == 2);
    }

    SpectrumView *m_view = nullptr;
    QComboBox *m_band = nullptr;
    ValueControl *m_inner = nullptr;
    ValueControl *m_outer = nullptr;
};

} // namespace

PreviewPage *makeFftPage(PreviewPage::Translate translate)
{
    return new FftPage(std::move(translate));
}

} // namespace stillmark::editing
