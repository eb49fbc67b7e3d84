#include "ruler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include <QFontMetrics>
#include <QPainter>

#include "timetext.h"

namespace
{

const QColor TickColour(128, 128, 128);
const QColor LabelColour(Qt::black);

// Top and bottom of the band the ruler fills; the base line runs through its middle.
constexpr int BandTop = 10;
constexpr int BandBottom = 70;
constexpr int LabelTop = 20;
// Labels start this far left of their tick so the text sits roughly centred on it.
constexpr int LabelShift = 17;

// Each pixel becomes the complement of (colour XOR pixel); applying it twice restores the pixel.
inline void notXor(QRgb &pixel, QRgb colour)
{
    pixel = (pixel & 0xff000000u) | (~(colour ^ pixel) & 0x00ffffffu);
}

// Truncates toward zero; values beyond the int range (a huge title on a tiny strip) saturate.
int truncToInt(double value)
{
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

constexpr int RulerMargin = 35;
constexpr int MarkerSize = 4;

// One label per 980/22 pixels of scale.
float labelSlotsFor(int scaleLength)
{
    return static_cast<float>(scaleLength * 22 / 980.0);
}

int labelStepFor(int titleSeconds, float labelSlots)
{
    if (labelSlots == 0.0f)
        return 1;
    const float secondsPerSlot = static_cast<float>(titleSeconds / double(labelSlots));
    // Each step is also the upper bound of the seconds per slot it serves.
    for (const int step : { 1, 5, 10, 15, 30, 60, 300, 600, 900, 1800, 3600 }) {
        if (secondsPerSlot <= step)
            return step;
    }
    return 18000;
}

// Pixels per label step, held in single precision as the tick positions have always been.
float majorStepFor(int scaleLength, int labelStep, int titleSeconds)
{
    return static_cast<float>(double(scaleLength) * labelStep / titleSeconds);
}

int majorTickX(int i, float majorStep)
{
    return truncToInt(i * double(majorStep) + RulerMargin);
}

} // namespace

TimelineRuler::TimelineRuler()
    : m_windowColour(240, 240, 240)
    , m_markerFill(m_windowColour)
{
    m_font.setFamily(QStringLiteral("Arial"));
    m_font.setPixelSize(14);
}

void TimelineRuler::setWindowColour(const QColor &colour)
{
    m_windowColour = colour;
}

void TimelineRuler::setFont(const QFont &font)
{
    m_font = font;
}

void TimelineRuler::DrawRuler(int windowWidth, QSize stripSize, int &titleSeconds, int positionSeconds)
{
    if (titleSeconds == 0)
        titleSeconds = 1;
    m_markerSize = MarkerSize;
    m_rulerMargin = RulerMargin;
    m_windowWidth = windowWidth;
    m_titleSeconds = titleSeconds;
    const int scaleLength = windowWidth - 2 * m_rulerMargin;
    m_labelSlots = labelSlotsFor(scaleLength);
    m_rulerBaseline = (BandTop + BandBottom) / 2;
    m_markerX = truncToInt(std::trunc(double(scaleLength) * positionSeconds / titleSeconds) + m_rulerMargin);
    m_markerShown = false;

    drawStrip(stripSize);
    if (m_image.isNull())
        return;
    drawMarker(m_markerX);
    m_markerShown = true;
}

void TimelineRuler::redraw()
{
    if (m_image.isNull())
        return;
    const bool markerShown = m_markerShown;
    drawStrip(m_image.size());
    if (markerShown)
        drawMarker(m_markerX);
}

void TimelineRuler::drawStrip(QSize stripSize)
{
    const int scaleLength = m_windowWidth - 2 * m_rulerMargin;
    const int labelStep = RulerLabelStep(m_titleSeconds);
    const float majorStep = majorStepFor(scaleLength, labelStep, m_titleSeconds);
    const float minorStep = majorStep / 5.0f;

    if (m_image.size() != stripSize || m_image.format() != QImage::Format_RGB32)
        m_image = QImage(stripSize, QImage::Format_RGB32);
    // The whole strip, not only the band from y = 10 to 70, so no earlier drawing shows through.
    m_image.fill(m_windowColour);
    m_markerFill = m_windowColour;
    if (m_image.isNull())
        return;

    // A window narrower than both margins leaves no room for a scale, only for the marker.
    if (scaleLength > 0)
        drawScale(scaleLength, labelStep, majorStep, minorStep);
}

void TimelineRuler::drawScale(int scaleLength, int labelStep, float majorStep, float minorStep)
{
    const int stripWidth = m_image.width();
    const int labelCount = m_titleSeconds / labelStep;

    QPainter painter(&m_image);
    // One-pixel rectangles rather than lines: they cover exactly the start point up to but
    // excluding the end point.
    painter.fillRect(m_rulerMargin, m_rulerBaseline, scaleLength, 1, TickColour);

    // Ticks run left to right, so the first one beyond the strip ends a loop. A very long title
    // puts many ticks on one column; drawing such a column once gives the same pixels.
    int lastX = INT_MIN;
    for (int i = 0; i <= labelCount; ++i) {
        const int x = majorTickX(i, majorStep);
        if (x >= stripWidth)
            break;
        if (x != lastX)
            painter.fillRect(x, m_rulerBaseline - 4, 1, 8, TickColour);
        lastX = x;
    }
    lastX = INT_MIN;
    const std::int64_t minorCount = std::int64_t(m_titleSeconds) * 5 / labelStep;
    for (std::int64_t j = 0; j <= minorCount; ++j) {
        if (j % 5 == 0)
            continue;
        const int x = truncToInt(j * double(minorStep) + m_rulerMargin);
        if (x >= stripWidth)
            break;
        if (x != lastX)
            painter.fillRect(x, m_rulerBaseline - 2, 1, 4, TickColour);
        lastX = x;
    }

    painter.setFont(m_font);
    painter.setPen(LabelColour);
    const int ascent = QFontMetrics(m_font).ascent();
    for (const RulerLabel &label : labels(m_windowWidth, stripWidth, m_titleSeconds, m_font)) {
        painter.fillRect(label.rect, m_windowColour);
        painter.drawText(label.rect.left(), label.rect.top() + ascent, label.text);
    }
}

std::vector<RulerLabel> TimelineRuler::labels(int windowWidth, int stripWidth, int titleSeconds, const QFont &font)
{
    std::vector<RulerLabel> shown;
    const int title = titleSeconds == 0 ? 1 : titleSeconds;
    const int scaleLength = windowWidth - 2 * RulerMargin;
    if (scaleLength <= 0 || stripWidth <= 0)
        return shown;
    const int labelStep = labelStepFor(title, labelSlotsFor(scaleLength));
    const float majorStep = majorStepFor(scaleLength, labelStep, title);
    const int labelCount = title / labelStep;
    const QFontMetrics metrics(font);
    auto labelAt = [&](int i) {
        const QString text = rulerLabelText(i * labelStep);
        const int width = metrics.horizontalAdvance(text);
        // The last label ends at the strip's edge rather than being cut off by it.
        const int left = std::max(0, std::min(majorTickX(i, majorStep) - LabelShift, stripWidth - width));
        return RulerLabel { i * labelStep, text, QRect(left, LabelTop, width, metrics.height()) };
    };

    // A strip narrower than the window shows only the labels that begin on it.
    int last = labelCount;
    while (last >= 0 && majorTickX(last, majorStep) - LabelShift >= stripWidth)
        --last;
    if (last < 0)
        return shown;

    int nextFree = INT_MIN;
    for (int i = 0; i < last; ++i) {
        // Keeping a label on the strip only ever moves it left, so one that starts too early
        // stays too early; a long title's many labels are passed over without measuring them.
        if (majorTickX(i, majorStep) - LabelShift < nextFree)
            continue;
        RulerLabel label = labelAt(i);
        if (label.rect.left() < nextFree)
            continue;
        nextFree = label.rect.left() + label.rect.width() + LabelGap;
        shown.push_back(std::move(label));
    }
    // The title's length matters more than whichever label happens to precede it.
    RulerLabel end = labelAt(last);
    while (!shown.empty() && shown.back().rect.left() + shown.back().rect.width() + LabelGap > end.rect.left())
        shown.pop_back();
    shown.push_back(std::move(end));
    return shown;
}

void TimelineRuler::MoveMarker(int windowWidth, int titleSeconds, int positionSeconds)
{
    const int scaleLength = windowWidth - 2 * m_rulerMargin;
    // Only a marker that is on the strip may be xor-ed away; otherwise a second removal would
    // paint a stray marker instead.
    if (m_markerShown) {
        drawMarker(m_markerX);
        m_markerShown = false;
    }
    if (titleSeconds == 0)
        return;
    m_markerX = truncToInt(std::trunc(double(scaleLength) * positionSeconds / titleSeconds) + m_rulerMargin);
    drawMarker(m_markerX);
    m_markerShown = true;
}

int TimelineRuler::RulerLabelStep(int titleSeconds) const
{
    return labelStepFor(titleSeconds, m_labelSlots);
}

std::optional<int> TimelineRuler::positionAtClick(int x, int y, int windowWidth, int titleSeconds) const
{
    if (x < m_rulerMargin - 5 || x > windowWidth - m_rulerMargin + 5)
        return std::nullopt;
    if (y < m_rulerBaseline - 2 * m_markerSize || y > m_rulerBaseline + 4 * m_markerSize)
        return std::nullopt;
    const int scaleLength = windowWidth - 2 * m_rulerMargin;
    if (scaleLength <= 0)
        return std::nullopt;
    const int onScale = std::clamp(x, m_rulerMargin, windowWidth - m_rulerMargin) - m_rulerMargin;
    return truncToInt(double(onScale) * titleSeconds / scaleLength);
}

const QImage &TimelineRuler::image() const
{
    return m_image;
}

int TimelineRuler::rulerMargin() const
{
    return m_rulerMargin;
}

int TimelineRuler::markerSize() const
{
    return m_markerSize;
}

int TimelineRuler::rulerBaseline() const
{
    return m_rulerBaseline;
}

float TimelineRuler::labelSlots() const
{
    return m_labelSlots;
}

int TimelineRuler::markerX() const
{
    return m_markerX;
}

bool TimelineRuler::markerShown() const
{
    return m_markerShown;
}

void TimelineRuler::drawMarker(int tipX)
{
    if (m_image.isNull() || tipX < -m_markerSize || tipX > m_image.width() + m_markerSize)
        return;
    const QRgb pen = qRgb(0, 0, 0);
    const QRgb fill = m_markerFill.rgb();
    const int tipY = m_rulerBaseline + 2;
    const int height = 2 * m_markerSize;
    // Row by row, each pixel exactly once: edge pixels take the pen, inner ones the fill, so
    // a second drawing undoes the first.
    for (int dy = 0; dy <= height; ++dy) {
        const int y = tipY + dy;
        if (y < 0 || y >= m_image.height())
            continue;
        auto *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        const int half = dy == height ? m_markerSize : dy / 2;
        const int left = tipX - half;
        const int right = tipX + half;
        for (int x = std::max(left, 0); x <= std::min(right, m_image.width() - 1); ++x) {
            const bool edge = dy == height || x == left || x == right;
            notXor(row[x], edge ? pen : fill);
        }
    }
}
