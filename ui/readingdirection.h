#pragma once

#include <QProxyStyle>

class QWidget;

/// Places the children of a container laid out by hand as its reading direction wants them:
/// mirrored left to right in a right-to-left window, as designed otherwise. Call again after
/// the direction or a child's width changed; it keeps track of what it did.
void placeForDirection(QWidget *container);

/// Qt 6 paints a widget's text in the application's direction, not the widget's own: a control
/// whose text must stay left to right in a right-to-left window ("<<", "4 : 3") gets its own
/// direction (setLayoutDirection) and this style, which tells the painter so.
class OwnDirectionStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
};

/// Keeps the widget's text left to right whatever the window's direction.
void keepLeftToRight(QWidget *widget);
