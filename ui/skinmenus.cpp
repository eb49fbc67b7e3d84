/*
 * Measures and paints the skin's menu entries, menu bar entries and the entries of drop-down lists
 * drawn as menus. The size step reserves room for a check or icon column, a shortcut gap and an
 * arrow band, and the painting step lays out the same parts with the same constants, so the two
 * must change together. Rectangles inside an entry are worked out left to right and mirrored by
 * visualRect just before use. Colours come from the option's palette and from the shared shape
 * helpers. Each painting method saves the painter first and restores it on each way out after
 * that.
 */
#include "skinstyle.h"

#include <algorithm>

#include <QComboBox>
#include <QPainter>
#include <QStyleOption>

#include "skinpalette.h"
#include "skinshapes.h"

// The skin's menus, menu bar and the drop-down lists drawn as menus.

using namespace SkinShapes;

namespace
{

constexpr int MenuItemMinHeight = 26;
constexpr int MenuColumnMin = 16;
constexpr int MenuArrowWidth = 20;
constexpr int MenuShortcutGap = 28;

} // namespace

// For a menu entry the contents' width grows by the parts drawn around the text. With text 100
// wide, no icon and no shortcut that is 100 + 8 + 16 + 8 + 20 = 152, and a tab in the text raises
// it to 180.
QSize SkinStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return QSize(size.width(), item->text.isEmpty() ? 9 : item->fontMetrics.height() + 6);
            const int column = std::max(item->maxIconWidth, MenuColumnMin);
            int width = size.width() + 8 + column + 8 + MenuArrowWidth;
            if (item->text.contains(QLatin1Char('\t')))
                width += MenuShortcutGap;
            // The height comes from the font and icon alone: a drop-down list passes its whole
            // view as the contents.
            int height = std::max(item->fontMetrics.height() + 10, MenuItemMinHeight);
            // An icon needs 4 pixels of air above and below. A 16 pixel icon asks for 24 and
            // leaves the minimum of 26 in force, while a 24 pixel one raises the entry to 32.
            if (!item->icon.isNull())
                height = std::max(height, proxy()->pixelMetric(PM_SmallIconSize, option, widget) + 8);
            return QSize(std::max(width, 120), height);
        }
    }
    // The extra size leaves room for the rounded highlight, which drawMenuBarItem insets by 2
    // pixels at the sides and 3 above and below.
    if (type == CT_MenuBarItem)
        return size + QSize(16, 8);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuVMargin:
        return 4;
    // No side margin: entries span the panel's width, and drawMenuItem insets the highlight
    // itself.
    case PM_MenuHMargin:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Paints in layers: panel, highlight, mark or icon, label, shortcut, submenu arrow. An option of
// another type draws nothing.
void SkinStyle::drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const QPalette &palette = item->palette;
    const QRect r = item->rect;
    painter->save();
    // Filled before the kinds are told apart, so separators and empty areas, which return early,
    // still get the panel's colour.
    painter->fillRect(r, menuPanel(palette));

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = r.center().y();
        painter->setPen(softEdge(palette));
        painter->drawLine(r.left() + 8, y, r.right() - 8, y);
        painter->restore();
        return;
    }
    if (item->menuItemType == QStyleOptionMenuItem::EmptyArea) {
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    // A disabled entry gets no highlight even when the keyboard or mouse is on it.
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.color(QPalette::Active, QPalette::Highlight));
        painter->drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 4, 4);
    }
    const QColor text = selected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                                 : palette.color(groupOf(item->state), QPalette::WindowText);

    // The check or icon column, then the text, the shortcut and the submenu arrow.
    const int column = std::max(item->maxIconWidth, MenuColumnMin);
    // A drop-down list is as narrow as its box and marks its current entry by the highlight, so
    // it keeps no column for check marks.
    const bool inComboBox = qobject_cast<const QComboBox *>(widget) != nullptr;
    // In an ordinary menu the column depends on menu-wide values, so labels line up even beside
    // entries without a mark. In a drop-down list it depends on this entry's own icon.
    const bool hasColumn = inComboBox ? !item->icon.isNull() : (item->menuHasCheckableItems || item->maxIconWidth > 0);
    const QRect columnRect(r.left() + 10, r.top(), column, r.height());
    // In a right-to-left row 200 wide starting at 0, a column covering 10 to 25 moves to 174 to
    // 189.
    const QRect visualColumn = visualRect(item->direction, r, columnRect);
    // A check mark takes the place of the icon. Drop-down lists show no mark, so a checked entry
    // there can still show its icon.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked && !inComboBox) {
        QRectF box(0, 0, 14, 14);
        box.moveCenter(QRectF(visualColumn).center());
        // The accent is kept for enabled, unselected entries; on the highlight the mark takes the
        // text's colour to stand out from it.
        const QColor mark = selected ? text : (enabled ? SkinPalette::accent() : text);
        if (item->checkType == QStyleOptionMenuItem::Exclusive)
            dot(painter, box, mark);
        else
            checkMark(painter, box, mark);
    } else if (!item->icon.isNull()) {
        const int side = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        const QPixmap pixmap
            = item->icon.pixmap(QSize(side, side), enabled ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // Sized in logical pixels: on a high-density screen the pixmap holds more device pixels
        // than the space it should cover.
        QRect place(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
        place.moveCenter(visualColumn.center());
        painter->drawPixmap(place, pixmap);
    }

    // With the smallest column the text starts at 10 + 16 + 8 = 34, otherwise at 10.
    const int textLeft = r.left() + (hasColumn ? 10 + column + 8 : 10);
    const QRect textRect(textLeft, r.top(), r.right() - MenuArrowWidth - textLeft, r.height());
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    QFont font = item->font;
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    painter->setFont(font);
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    painter->setPen(text);
    // Without a tab the index is -1, and left(-1) returns the whole text. Label and shortcut share
    // one rectangle and are aligned to opposite sides.
    painter->drawText(visualRect(item->direction, r, textRect), flags | Qt::AlignLeft, item->text.left(tab));
    if (tab >= 0) {
        painter->setPen(selected ? text : mix(text, menuPanel(palette), 0.35));
        painter->drawText(visualRect(item->direction, r, textRect), flags | Qt::AlignRight, item->text.mid(tab + 1));
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The arrow uses the band kept free at the trailing edge, less 4 pixels. Both its place
        // and its direction turn round in a right-to-left menu.
        const QRect arrow(r.right() - MenuArrowWidth, r.top(), MenuArrowWidth - 4, r.height());
        chevron(painter, QRectF(visualRect(item->direction, r, arrow)),
            item->direction == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow, text, 8);
    }
    painter->restore();
}

void SkinStyle::drawMenuBarItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const QPalette &palette = item->palette;
    painter->save();
    painter->fillRect(item->rect, menuBar(palette));
    if (widget) {
        // The bar's bottom edge runs under the items too.
        painter->setPen(outline(palette));
        painter->drawLine(item->rect.left(), widget->rect().bottom(), item->rect.right(), widget->rect().bottom());
    }
    const bool enabled = item->state & State_Enabled;
    // Sunken means the entry's menu is open, which outranks being pointed at: it gets the solid
    // highlight, while hovering gives only a faint white veil.
    const bool open = enabled && (item->state & State_Sunken);
    const bool pointedAt = enabled && (item->state & State_Selected);
    if (open || pointedAt) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(open ? palette.color(QPalette::Active, QPalette::Highlight) : QColor(255, 255, 255, 24));
        painter->drawRoundedRect(QRectF(item->rect).adjusted(2, 3, -2, -3), 4, 4);
    }
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
        flags |= Qt::TextHideMnemonic;
    // The veil barely changes the bar's colour, so only an open entry switches to the highlighted
    // text colour.
    painter->setPen(open ? palette.color(QPalette::Active, QPalette::HighlightedText)
                         : palette.color(groupOf(item->state), QPalette::WindowText));
    painter->drawText(item->rect, flags, item->text);
    painter->restore();
}
