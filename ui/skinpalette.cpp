/*
 * Defines the skin's colours and converts the colours a widget set for itself between the desktop
 * look and the skin. Going to the skin, a colour equal to one of the desktop's roles is swapped
 * for the skin's colour of that role, then text that is still hard to read is adjusted and the
 * change recorded on the widget. Going back, those records are undone first and the remaining
 * colours are mapped the other way. Changes gather in an OwnColours object and reach the widget in
 * a single setPalette at the end.
 */
#include "skinpalette.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace
{

constexpr QPalette::ColorGroup Groups[] = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };

// When a colour belongs to the old look in several roles, its own role wins, then the first of
// these: a copied face or window colour is far more common than a copied shadow.
constexpr QPalette::ColorRole Roles[] = {
    QPalette::Window,
    QPalette::Button,
    QPalette::Base,
    QPalette::Light,
    QPalette::WindowText,
    QPalette::Text,
    QPalette::ButtonText,
    QPalette::Midlight,
    QPalette::Mid,
    QPalette::Dark,
    QPalette::Shadow,
    QPalette::AlternateBase,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::ToolTipBase,
    QPalette::ToolTipText,
    QPalette::Link,
    QPalette::LinkVisited,
    QPalette::BrightText,
    QPalette::PlaceholderText,
};

// Text roles checked for contrast, each with the backgrounds it is drawn on. A label's text
// is checked against the face colour too: the status line blinks between the two.
struct TextOnBackground
{
    QPalette::ColorRole text;
    QPalette::ColorRole background;
    // Second surface the text may appear on; the same as the first where there is just one.
    QPalette::ColorRole alsoOn;
};
constexpr TextOnBackground TextRoles[] = {
    { QPalette::WindowText, QPalette::Window, QPalette::Button },
    { QPalette::Text, QPalette::Base, QPalette::Base },
    { QPalette::ButtonText, QPalette::Button, QPalette::Button },
};

// The minimum WCAG level AA asks for text of normal size.
constexpr double ReadableContrast = 4.5;
// Dynamic property on the widget holding its text fixes, oldest first. Each record is a list of
// group, role, colour before and colour after, which carryToDesktop reads back by position.
constexpr const char *TextRecordProperty = "_stillmark_skin_text";

// Undoes the sRGB curve, as luminance weights apply to linear light: a channel of 0.5 gives about
// 0.21.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// A role the widget set itself: set in its palette and differing from what it would inherit
// (its parent's colour, or the application's for a window). An explicitly set application
// palette marks every role as set in every widget, so being set alone says nothing.
bool ownRole(const QWidget *widget, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    const QPalette &own = widget->palette();
    if (!own.isBrushSet(group, role))
        return false;
    // A window is compared with the application's palette even when it has a parent widget.
    const QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget();
    const QPalette inherited = parent ? parent->palette() : QApplication::palette(widget);
    // A role set to exactly the inherited brush counts as inherited, so it is neither mapped nor
    // checked for contrast.
    return own.brush(group, role) != inherited.brush(group, role);
}

// One number for a colour of one group.
int slot(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    // Multiplying by the number of roles keeps groups apart: role 0 of group 1 comes right after
    // the last possible role of group 0.
    return int(group) * int(QPalette::NColorRoles) + int(role);
}

// Finds which role of a look a colour was copied from, or NoRole when the widget chose a colour of
// its own. In the skin, WindowText and Text are equal, so a ButtonText holding that colour is
// matched to WindowText, the earlier of the two in the list.
QPalette::ColorRole matchingRole(
    const QPalette &look, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour)
{
    if (look.color(group, role) == colour)
        return role;
    for (QPalette::ColorRole candidate : Roles) {
        if (look.color(group, candidate) == colour)
            return candidate;
    }
    return QPalette::NoRole;
}

// The palette to give a widget: only its own roles, so the rest keep following its parent.
class OwnColours
{
public:
    explicit OwnColours(const QWidget *widget)
        : m_widget(widget)
        , m_current(widget->palette())
    {
        // Starting from an empty palette matters: handing back a copy of the full one would mark
        // inherited roles as set and cut them off from later changes of the parent.
        for (QPalette::ColorGroup group : Groups) {
            for (QPalette::ColorRole role : Roles) {
                if (ownRole(widget, group, role))
                    m_own.setBrush(group, role, m_current.brush(group, role));
            }
        }
    }

    // Asks the widget's live palette, not the pending one, so the answer stays the same while
    // changes are gathered and holds until applyTo.
    bool isOwn(QPalette::ColorGroup group, QPalette::ColorRole role) const { return ownRole(m_widget, group, role); }
    // Meaningful only for own roles; the others were never copied into the pending palette.
    QColor color(QPalette::ColorGroup group, QPalette::ColorRole role) const { return m_own.color(group, role); }
    /// The colour the widget shows for a role once the changes are applied.
    QColor shown(QPalette::ColorGroup group, QPalette::ColorRole role) const
    {
        return isOwn(group, role) ? m_own.color(group, role) : m_current.color(group, role);
    }
    void set(QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour)
    {
        // Skipping equal colours leaves m_changed alone, so a widget with nothing to convert gets
        // no setPalette and no palette change event.
        if (m_own.color(group, role) == colour)
            return;
        m_own.setColor(group, role, colour);
        m_changed = true;
    }
    void applyTo(QWidget *widget) const
    {
        if (m_changed)
            widget->setPalette(m_own);
    }

private:
    const QWidget *m_widget;
    QPalette m_current;
    QPalette m_own;
    bool m_changed = false;
};

// Takes own colours from one look to the other. If Base was set to the desktop's Window colour and
// differs from the desktop's Base, it becomes the skin's Window colour. Colours that match no role
// stay as they are, as do the slots in skip.
void mapLook(OwnColours &colours, const QPalette &from, const QPalette &to, const QList<int> &skip = {})
{
    for (QPalette::ColorGroup group : Groups) {
        for (QPalette::ColorRole role : Roles) {
            if (!colours.isOwn(group, role) || skip.contains(slot(group, role)))
                continue;
            const QPalette::ColorRole match = matchingRole(from, group, role, colours.color(group, role));
            if (match != QPalette::NoRole)
                colours.set(group, role, to.color(group, match));
        }
    }
}

} // namespace

namespace SkinPalette
{

// Setting a colour without a group writes all three groups, so the Disabled colours have to come
// after the general ones or they would be overwritten.
QPalette palette()
{
    const QColor window(0x2a, 0x30, 0x38);
    const QColor text(0xe4, 0xe8, 0xee);
    const QColor dimText(0x76, 0x7f, 0x8b);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x1e, 0x23, 0x29));
    p.setColor(QPalette::AlternateBase, QColor(0x25, 0x2b, 0x33));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3b, 0x43, 0x50));
    p.setColor(QPalette::ButtonText, QColor(0xec, 0xef, 0xf3));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x52, 0x5c, 0x6b));
    p.setColor(QPalette::Midlight, QColor(0x46, 0x4f, 0x5c));
    p.setColor(QPalette::Mid, QColor(0x30, 0x36, 0x3f));
    p.setColor(QPalette::Dark, QColor(0x1b, 0x1f, 0x25));
    p.setColor(QPalette::Shadow, QColor(0x0e, 0x10, 0x13));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6e, 0x9c));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7c, 0xc4, 0xf5));
    p.setColor(QPalette::LinkVisited, QColor(0xb3, 0x9d, 0xdb));
    p.setColor(QPalette::ToolTipBase, QColor(0x3b, 0x43, 0x50));
    p.setColor(QPalette::ToolTipText, QColor(0xee, 0xf1, 0xf5));
    p.setColor(QPalette::PlaceholderText, QColor(0x88, 0x92, 0xa0));

    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, dimText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x25, 0x2a, 0x31));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x33, 0x39, 0x43));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x3d, 0x45, 0x50));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(0x9a, 0xa3, 0xaf));
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x5e, 0x66, 0x71));
    return p;
}

QColor accent()
{
    return QColor(0x56, 0xb0, 0xe8);
}

// Gives the same result in either order, from 1 for equal luminance to 1.05 / 0.05 = 21 for black
// and white. The 0.05 also keeps the divisor above zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Returns the text colour itself if it is readable, else the skin's link blue for bluish text on a
// dark background, else the nearest readable step towards white or black in the same hue.
QColor readableOn(const QColor &text, const QColor &background)
{
    if (contrast(text, background) >= ReadableContrast)
        return text;
    // At 0.18 both extremes pass: white gives 1.05 / 0.23, about 4.57, and black 0.23 / 0.05 =
    // 4.6. Below it white is sure to be readable, from it upwards black is, so the search has a
    // readable end either way.
    const bool darkBackground = luminance(background) < 0.18;
    const QColor hsl = text.toHsl();
    // Greys report a hue of -1. Zero does no harm in its place, as their saturation is 0.
    const float hue = std::max(0.0f, hsl.hslHueF());
    const float saturation = hsl.hslSaturationF();
    const float lightness = hsl.lightnessF();

    // Pure blue is the desktop's way of saying "link" or "news"; the skin has its own blue for that.
    const QColor link = palette().color(QPalette::Link);
    const float hueDistance = std::abs(hue - link.hslHueF());
    // Hue runs in a circle from 0 to 1, so 0.95 and 0.05 are 0.1 apart, not 0.9. The limit of
    // 0.125 is 45 degrees: pure blue at 0.667 is about 0.1 from the link colour and is replaced by
    // it.
    if (darkBackground && saturation > 0.4f && std::min(hueDistance, 1.0f - hueDistance) < 0.125f
        && contrast(link, background) >= ReadableContrast)
        return link;

    constexpr int Steps = 24;
    // Starts at 1 because the unchanged colour has already failed. On a dark background a
    // lightness of 0.4 goes to 0.425 first and reaches 1 at the last step; the first readable
    // candidate wins, which keeps the change small.
    for (int step = 1; step <= Steps; ++step) {
        const float t = float(step) / Steps;
        const float l = darkBackground ? lightness + (1.0f - lightness) * t : lightness * (1.0f - t);
        const QColor candidate = QColor::fromHslF(hue, saturation, l, hsl.alphaF());
        if (contrast(candidate, background) >= ReadableContrast)
            return candidate.toRgb();
    }
    return darkBackground ? QColor(Qt::white) : QColor(Qt::black);
}

void carryToSkin(QWidget *widget, const QPalette &desktop)
{
    const QPalette skin = palette();
    OwnColours colours(widget);
    // Mapping comes first, so contrast is judged against the backgrounds the widget will have on
    // the skin.
    mapLook(colours, desktop, skin);

    // Earlier records are kept and added to, since a widget can be carried again while the skin is
    // shown.
    QVariantList records = widget->property(TextRecordProperty).toList();
    // Disabled text is left out: it is meant to look dim.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (const TextOnBackground &pair : TextRoles) {
            if (!colours.isOwn(group, pair.text))
                continue;
            const QColor text = colours.color(group, pair.text);
            const QColor background = colours.shown(group, pair.background);
            const QColor also = colours.shown(group, pair.alsoOn);
            // The fix is made against whichever of the two surfaces is harder to read on.
            const QColor worst = contrast(text, background) <= contrast(text, also) ? background : also;
            const QColor readable = readableOn(text, worst);
            if (readable == text)
                continue;
            colours.set(group, pair.text, readable);
            records.append(QVariant(QVariantList { int(group), int(pair.text), text, readable }));
        }
    }
    if (!records.isEmpty())
        widget->setProperty(TextRecordProperty, records);
    colours.applyTo(widget);
}

// Reverses carryToSkin: text fixes are undone from the records, then the other own colours are
// mapped from the skin to the desktop palette.
void carryToDesktop(QWidget *widget, const QPalette &desktop)
{
    OwnColours colours(widget);
    QList<int> restored;
    // Newest first: a colour fixed twice goes back to what the widget set before the first fix.
    const QVariantList records = widget->property(TextRecordProperty).toList();
    // With fixes A to B and then B to C, the colour C matches the newer record and becomes B,
    // which matches the older one and becomes A. Oldest first would stop at B.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantList record = it->toList();
        if (record.size() != 4)
            continue;
        const auto group = QPalette::ColorGroup(record[0].toInt());
        const auto role = QPalette::ColorRole(record[1].toInt());
        // The colour must still be the one the fix left behind. If the widget has set another
        // since, that newer choice is kept.
        if (colours.isOwn(group, role) && colours.color(group, role) == record[3].value<QColor>()) {
            colours.set(group, role, record[2].value<QColor>());
            restored.append(slot(group, role));
        }
    }
    // An invalid value removes the dynamic property, so the next switch to the skin starts without
    // old records.
    if (!records.isEmpty())
        widget->setProperty(TextRecordProperty, QVariant());
    // Restored slots are skipped: a restored white, for one, equals the skin's BrightText and
    // would otherwise be mapped once more.
    mapLook(colours, palette(), desktop, restored);
    colours.applyTo(widget);
}

}
