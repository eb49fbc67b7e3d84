#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

/// The skin's colours, and the rules that keep the colours a control set for itself fitting
/// the look on screen. UI thread only.
namespace SkinPalette
{
/// Dark slate with one sky-blue accent; every role of every group is set.
QPalette palette();
/// Focus rings, check marks, the grabbed scroll bar handle.
QColor accent();

/// Contrast ratio of two colours as the accessibility guidelines measure it, 1 to 21.
double contrast(const QColor &a, const QColor &b);
/// The text colour itself when it reads well on the background (4.5:1), otherwise the nearest
/// colour of the same hue that does; a strong blue becomes the skin's link colour.
QColor readableOn(const QColor &text, const QColor &background);

/// The colours a widget set for itself (not those it inherits) that belong to the desktop look
/// take the skin's colour of the same role; its own text colours that would be hard to read on
/// the skin are made readable, remembering what they were.
void carryToSkin(QWidget *widget, const QPalette &desktop);
/// Undoes carryToSkin for colours the widget has not changed since, and turns any other of its
/// own colours taken from the skin back into the desktop's.
void carryToDesktop(QWidget *widget, const QPalette &desktop);
}
