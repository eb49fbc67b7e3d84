/*
 * Paints the pieces of a control with QPainter from little more than a rectangle, a palette and
 * state flags, so it needs no widget and keeps nothing between calls. Base colours come from
 * palette roles, shaded or blended by mix(), and the accent marks focus, checks and the default
 * button. Faces, fields and indicators open a Smooth guard, bring the rectangle onto pixel centres
 * with inner() or indicatorBox(), then set pen and brush before drawing. Check boxes and radio
 * buttons paint their box first and pass it on to checkMark() or dot(), which can also be called
 * alone.
 */
#include "skinshapes.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "skinpalette.h"

namespace
{

// The faint line under a button's top edge starts and ends one radius in, and the inner focus ring
// uses one less, so both follow a change here.
constexpr qreal ButtonRadius = 5;
constexpr qreal FieldRadius = 4;

// Keeps the painter as the caller left it and turns on smoothing for the rounded shapes.
class Smooth
{
public:
    explicit Smooth(QPainter *painter)
        : m_painter(painter)
    {
        // Each save is matched by one restore, so guards can nest: checkMark() opens its own
        // inside the one checkBox() holds.
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing);
    }
    // Runs on early returns too, as in chevron() and scrollHandle() when there is no room to draw.
    ~Smooth() { m_painter->restore(); }
    // A copy would restore the painter a second time for a single save.
    Smooth(const Smooth &) = delete;
    Smooth &operator=(const Smooth &) = delete;

private:
    QPainter *m_painter;
};

// A one-pixel line drawn on pixel centres, so it stays sharp under smoothing.
QRectF inner(const QRect &rect)
{
    // A 10 pixel wide rectangle at 0 covers 0 to 10 as a QRectF; the inset gives 0.5 to 9.5, the
    // centres of its first and last pixels.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

bool enabled(QStyle::State state)
{
    return state & QStyle::State_Enabled;
}

bool pointed(QStyle::State state)
{
    // A disabled control never counts as pointed at, even when the mouse flag is set.
    return enabled(state) && (state & QStyle::State_MouseOver);
}

// A square of the indicator's size centred in the rectangle, whatever shape the caller gives.
QRectF indicatorBox(const QRect &rect)
{
    // One pixel less than the shorter side leaves half a pixel all round for the edge. A 20 by 14
    // rectangle gives a side of 13, spanning 3.5 to 16.5 across and 0.5 to 13.5 down.
    const qreal side = std::min(rect.width(), rect.height()) - 1;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect).center());
    return box;
}

QColor indicatorEdge(const QPalette &palette, QStyle::State state)
{
    const QColor accent = SkinPalette::accent();
    // Tested first, so a disabled box keeps a grey edge even when it is checked.
    if (!enabled(state))
        return SkinShapes::mix(palette.color(QPalette::Window), palette.color(QPalette::Light), 0.6);
    if (state & (QStyle::State_On | QStyle::State_NoChange | QStyle::State_HasFocus))
        return accent;
    const QColor edge = SkinShapes::mix(palette.color(QPalette::Light), palette.color(QPalette::WindowText), 0.25);
    return pointed(state) ? SkinShapes::mix(edge, accent, 0.5) : edge;
}

QColor markColour(QStyle::State state)
{
    // Disabled marks fade to 90 of 255 alpha instead of vanishing, so the checked state can still
    // be read.
    return enabled(state) ? SkinPalette::accent() : withAlpha(SkinPalette::accent(), 90);
}

} // namespace

namespace SkinShapes
{

QColor mix(const QColor &a, const QColor &b, qreal amount)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    // Alpha is blended like the other channels: from 0.2 to 0.6 with amount 0.25 gives 0.3. The
    // amount is not clamped, so callers keep it between 0 and 1.
    auto blend = [amount](float p, float q) { return p + (q - p) * float(amount); };
    return QColor::fromRgbF(blend(x.redF(), y.redF()), blend(x.greenF(), y.greenF()), blend(x.blueF(), y.blueF()),
        blend(x.alphaF(), y.alphaF()));
}

QPalette::ColorGroup groupOf(QStyle::State state)
{
    // Inactive is never returned, so colours picked through this group stay the same when the
    // window loses activation.
    return enabled(state) ? QPalette::Active : QPalette::Disabled;
}

QColor outline(const QPalette &palette)
{
    // darker(175) divides the HSV value by 1.75, so a window colour of value 70 gives an edge of
    // 40.
    return palette.color(QPalette::Window).darker(175);
}

QColor menuPanel(const QPalette &palette)
{
    return mix(palette.color(QPalette::Window), palette.color(QPalette::Button), 0.3);
}

QColor menuBar(const QPalette &palette)
{
    return palette.color(QPalette::Window).darker(112);
}

QColor softEdge(const QPalette &palette)
{
    return mix(palette.color(QPalette::Window), palette.color(QPalette::Light), 0.7);
}

void buttonFace(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state, bool isDefault)
{
    const Smooth smooth(painter);
    const QRectF r = inner(rect);
    // Pressed and checked share one look, with the darker end of the gradient at the top.
    const bool sunken = state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hover = pointed(state);
    const QColor face = palette.color(groupOf(state), QPalette::Button);

    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (sunken) {
        fill.setColorAt(0, face.darker(125));
        fill.setColorAt(1, face.darker(108));
    } else {
        // For a face of value 100 the gradient runs from about 114 to 96, or from 126 to 106 under
        // the mouse; a sunken one runs from 80 to about 93.
        fill.setColorAt(0, face.lighter(hover ? 126 : 114));
        fill.setColorAt(1, hover ? face.lighter(106) : face.darker(104));
    }
    const bool focus = enabled(state) && (state & QStyle::State_HasFocus);
    QColor edge = outline(palette);
    // Focus wins over the default button's edge, which goes only 65% of the way to the accent.
    if (focus)
        edge = SkinPalette::accent();
    else if (isDefault && enabled(state))
        edge = mix(edge, SkinPalette::accent(), 0.65);
    painter->setPen(edge);
    painter->setBrush(fill);
    painter->drawRoundedRect(r, ButtonRadius, ButtonRadius);

    if (focus) {
        painter->setPen(withAlpha(SkinPalette::accent(), 80));
        painter->setBrush(Qt::NoBrush);
        // The second ring lies one pixel further in with a radius one smaller, so its corners stay
        // parallel to the edge.
        painter->drawRoundedRect(r.adjusted(1, 1, -1, -1), ButtonRadius - 1, ButtonRadius - 1);
    } else if (!sunken && enabled(state)) {
        // a faint light along the top edge lifts the face off the window
        painter->setPen(QColor(255, 255, 255, hover ? 34 : 22));
        // Stopping one radius short at both ends keeps the line off the rounded corners.
        painter->drawLine(
            QPointF(r.left() + ButtonRadius, r.top() + 1), QPointF(r.right() - ButtonRadius, r.top() + 1));
    }
}

void flatFace(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state)
{
    const bool on = state & QStyle::State_On;
    const bool pressed = state & QStyle::State_Sunken;
    const bool focus = enabled(state) && (state & QStyle::State_HasFocus);
    // An idle button paints nothing, so whatever lies behind it stays visible.
    if (!(on || pressed || pointed(state) || focus))
        return;
    const Smooth smooth(painter);
    // The extra pixel leaves a clear margin, so the faces of two adjoining buttons stay two pixels
    // apart.
    const QRectF r = inner(rect).adjusted(1, 1, -1, -1);
    QColor fill;
    QColor edge;
    // The order decides which look wins: pressed, then checked, then pointed at. Focus only
    // replaces the edge afterwards.
    if (pressed) {
        fill = withAlpha(palette.color(QPalette::Shadow), 70);
        edge = withAlpha(palette.color(QPalette::Shadow), 90);
    } else if (on) {
        fill = withAlpha(SkinPalette::accent(), pointed(state) ? 70 : 50);
        edge = withAlpha(SkinPalette::accent(), 150);
    } else if (pointed(state)) {
        fill = QColor(255, 255, 255, 20);
        edge = QColor(255, 255, 255, 34);
    }
    if (focus)
        edge = SkinPalette::accent();
    // With focus alone the fill is still unset, and an invalid QColor used as a brush would paint
    // black.
    painter->setPen(edge.isValid() ? QPen(edge) : QPen(Qt::NoPen));
    painter->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(r, ButtonRadius, ButtonRadius);
}

void field(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state)
{
    const Smooth smooth(painter);
    const QRectF r = inner(rect);
    QColor edge = outline(palette);
    // Focus is tested before the mouse, so pointing at a focused field leaves its accent edge
    // alone.
    if (enabled(state) && (state & QStyle::State_HasFocus))
        edge = SkinPalette::accent();
    else if (pointed(state))
        edge = mix(edge, palette.color(QPalette::Light), 0.7);
    painter->setPen(edge);
    painter->setBrush(palette.brush(groupOf(state), QPalette::Base));
    painter->drawRoundedRect(r, FieldRadius, FieldRadius);
    // an inner shadow under the top edge makes the field read as sunken
    painter->setPen(QColor(0, 0, 0, 60));
    painter->drawLine(QPointF(r.left() + FieldRadius, r.top() + 1), QPointF(r.right() - FieldRadius, r.top() + 1));
}

void checkBox(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state)
{
    const Smooth smooth(painter);
    const QRectF box = indicatorBox(rect);
    const bool pressed = state & QStyle::State_Sunken;
    QColor fill = palette.color(groupOf(state), QPalette::Base);
    if (pressed)
        fill = fill.lighter(140);
    const bool focus = enabled(state) && (state & QStyle::State_HasFocus);
    // The pen is centred on the box's path, so the wider focus edge grows equally inwards and
    // outwards and the box keeps its place.
    painter->setPen(QPen(indicatorEdge(palette, state), focus ? 1.6 : 1.0));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 3, 3);
    if (state & QStyle::State_On) {
        checkMark(painter, box, markColour(state));
    } else if (state & QStyle::State_NoChange) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(markColour(state));
        // The partial state shows a bar half the box wide and a sixth high, but at least 2: a box
        // of 12 gives 2, one of 18 gives 3. Half the height as radius rounds its ends.
        const qreal h = std::max<qreal>(2, box.height() / 6);
        painter->drawRoundedRect(
            QRectF(box.left() + box.width() * 0.25, box.center().y() - h / 2, box.width() * 0.5, h), h / 2, h / 2);
    }
}

void radioButton(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state)
{
    const Smooth smooth(painter);
    const QRectF box = indicatorBox(rect);
    QColor fill = palette.color(groupOf(state), QPalette::Base);
    if (state & QStyle::State_Sunken)
        fill = fill.lighter(140);
    const bool focus = enabled(state) && (state & QStyle::State_HasFocus);
    painter->setPen(QPen(indicatorEdge(palette, state), focus ? 1.6 : 1.0));
    painter->setBrush(fill);
    painter->drawEllipse(box);
    if (state & QStyle::State_On)
        dot(painter, box, markColour(state));
}

void checkMark(QPainter *painter, const QRectF &box, const QColor &colour)
{
    const Smooth smooth(painter);
    // A seventh of the box, but at least 1.8 so small marks stay visible: a box of 12 uses 1.8,
    // one of 21 uses 3.
    QPen pen(colour, std::max<qreal>(1.8, box.width() / 7.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const auto at
        = [&box](qreal x, qreal y) { return QPointF(box.left() + box.width() * x, box.top() + box.height() * y); };
    // Start, low corner and tip as fractions of the box, so the mark scales with it.
    const QPointF mark[] = { at(0.24, 0.52), at(0.43, 0.71), at(0.77, 0.3) };
    painter->drawPolyline(mark, 3);
}

void dot(QPainter *painter, const QRectF &box, const QColor &colour)
{
    const Smooth smooth(painter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // The dot takes 54% of the box's width: a box of 12 gives a radius of 3.24.
    const qreal radius = box.width() * 0.27;
    painter->drawEllipse(box.center(), radius, radius);
}

void chevron(QPainter *painter, const QRectF &box, Qt::ArrowType direction, const QColor &colour, qreal size)
{
    const Smooth smooth(painter);
    // Keeps one pixel free on each side, so the box can shrink the arrow: size 8 in a box 12 by 6
    // becomes 4. Tiny or empty boxes end at the check below.
    size = std::min({ size, box.width() - 2, box.height() - 2 });
    if (size <= 1)
        return;
    const qreal half = size / 2;
    // Points lie this far either side of the centre, so the arrow is half as deep as it is wide:
    // size 8 spans 8 by 4.
    const qreal depth = size / 4;
    const QPointF c = box.center();
    QPointF points[3];
    switch (direction) {
    case Qt::UpArrow:
        points[0] = c + QPointF(-half, depth);
        points[1] = c + QPointF(0, -depth);
        points[2] = c + QPointF(half, depth);
        break;
    case Qt::LeftArrow:
        points[0] = c + QPointF(depth, -half);
        points[1] = c + QPointF(-depth, 0);
        points[2] = c + QPointF(depth, half);
        break;
    case Qt::RightArrow:
        points[0] = c + QPointF(-depth, -half);
        points[1] = c + QPointF(depth, 0);
        points[2] = c + QPointF(-depth, half);
        break;
    // Takes Qt::DownArrow and any direction without a case of its own.
    default:
        points[0] = c + QPointF(-half, -depth);
        points[1] = c + QPointF(0, depth);
        points[2] = c + QPointF(half, -depth);
        break;
    }
    QPen pen(colour, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points, 3);
}

void toolPanel(QPainter *painter, const QRect &rect, const QPalette &palette)
{
    // No smoothing here: the fill and lines follow whole pixels.
    painter->save();
    const QColor window = palette.color(QPalette::Window);
    QLinearGradient lift(rect.topLeft(), rect.bottomLeft());
    lift.setColorAt(0, window.lighter(118));
    lift.setColorAt(1, window.lighter(106));
    painter->fillRect(rect, lift);
    painter->setPen(QColor(255, 255, 255, 16));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->setPen(outline(palette));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

void panelFrame(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state)
{
    // The frame below is drawn one pixel smaller each way, which would leave it no width or
    // height.
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (state & QStyle::State_Raised) {
        painter->setPen(softEdge(palette));
        // A one-pixel pen makes drawRect cover one pixel more to the right and bottom, so the
        // rectangle is shortened to stay inside.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        painter->setPen(outline(palette));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        if (state & QStyle::State_Sunken) {
            painter->setPen(QColor(0, 0, 0, 50));
            painter->drawLine(rect.left() + 1, rect.top() + 1, rect.right() - 1, rect.top() + 1);
        }
    }
    painter->restore();
}

void scrollHandle(QPainter *painter, const QRect &rect, Qt::Orientation orientation, const QColor &colour)
{
    const Smooth smooth(painter);
    // Slim across the bar, with a little room at the ends so neighbouring arrows stay apart.
    const QRectF r
        = orientation == Qt::Horizontal ? QRectF(rect).adjusted(2, 3, -2, -3) : QRectF(rect).adjusted(3, 2, -3, -2);
    // Six pixels go across the bar and four along it, so a slider area no larger than that draws
    // nothing.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Half the shorter side makes the ends fully round: a horizontal area 14 high leaves 8, with
    // radius 4.
    const qreal radius = std::min(r.width(), r.height()) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(r, radius, radius);
}

}
