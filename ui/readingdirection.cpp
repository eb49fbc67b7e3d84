#include "readingdirection.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include "skinstyle.h"

void placeForDirection(QWidget *container)
{
    // Each child remembers its designed left edge, so repeated calls never drift.
    const bool mirrored = container->layoutDirection() == Qt::RightToLeft;
    for (QWidget *child : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QVariant designed = child->property("stillmarkDesignedX");
        if (!designed.isValid()) {
            designed = child->x();
            child->setProperty("stillmarkDesignedX", designed);
        }
        const int x = designed.toInt();
        child->move(mirrored ? container->width() - x - child->width() : x, child->y());
    }
}

void OwnDirectionStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    painter->save();
    painter->setLayoutDirection(option->direction);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
}

void keepLeftToRight(QWidget *widget)
{
    // One style object per widget: it dies with the widget, and a later change of the
    // application's style is followed through the proxy. Made while the skin is on, it must
    // start over the skin: a proxy left to itself would take a plain style of the skin's
    // name and draw its controls in that style's shapes with the skin's dark colours.
    auto *style = qobject_cast<SkinStyle *>(QApplication::style()) ? new OwnDirectionStyle(new SkinStyle)
                                                                   : new OwnDirectionStyle;
    style->setParent(widget);
    widget->setLayoutDirection(Qt::LeftToRight);
    widget->setStyle(style);
}
