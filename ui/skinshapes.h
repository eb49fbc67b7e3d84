#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QStyle>

class QPainter;

/// How each part of the skin looks, painted from a palette and a control's state; which part a
/// style element gets is SkinStyle's business. The painter's state is kept.
namespace SkinShapes
{
/// The palette group a control in this state is painted from.
QPalette::ColorGroup groupOf(QStyle::State state);
/// A weighted blend: 0 gives a, 1 gives b.
QColor mix(const QColor &a, const QColor &b, qreal amount);
/// The dark edge around buttons and fields.
QColor outline(const QPalette &palette);
/// The background of menus and drop-down lists.
QColor menuPanel(const QPalette &palette);
/// The background of the menu bar, a shade under the window.
QColor menuBar(const QPalette &palette);
/// The border of menus, tool tips and group boxes.
QColor softEdge(const QPalette &palette);

/// A raised, rounded button: a soft top-to-bottom gradient, an accent edge when focused or the
/// dialog's default.
void buttonFace(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state, bool isDefault);
/// A tool button that shows only when pointed at, pressed or checked.
void flatFace(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state);
/// A sunken text field; the edge turns accent while it has the focus.
void field(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state);
void checkBox(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state);
void radioButton(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state);
/// A check mark or a radio dot alone, as menus show them.
void checkMark(QPainter *painter, const QRectF &box, const QColor &colour);
void dot(QPainter *painter, const QRectF &box, const QColor &colour);
/// An open arrow of the given direction centred in the box, size wide.
void chevron(QPainter *painter, const QRectF &box, Qt::ArrowType direction, const QColor &colour, qreal size = 8);
/// The strip behind a row of tool buttons: a slight lift from the window and a dark bottom edge.
void toolPanel(QPainter *painter, const QRect &rect, const QPalette &palette);
/// A square frame of the given relief; the inside is left to the widget.
void panelFrame(QPainter *painter, const QRect &rect, const QPalette &palette, QStyle::State state);
/// A rounded handle across the middle of a scroll bar's slider area.
void scrollHandle(QPainter *painter, const QRect &rect, Qt::Orientation orientation, const QColor &colour);
}
