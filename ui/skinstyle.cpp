/*
 * Puts the skin's look on top of Fusion by overriding the style's drawing entry points. Each
 * override picks out the elements it paints itself and hands the others to QProxyStyle, which
 * passes them to Fusion. The larger controls first cast the option to its own type, falling back
 * to the base if that fails, then ask proxy() for the rectangles of their parts and paint those
 * with SkinShapes, background first and arrows or labels on top. All state comes in with the
 * option; the drawing methods store nothing in the style.
 */
#include "skinstyle.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include "skinpalette.h"
#include "skinshapes.h"

using namespace SkinShapes;

namespace
{

// The mouse flag covers the whole control, so activeSubControls must also name the part; otherwise
// both arrows of a spin box would light up together.
bool isHovered(const QStyleOptionComplex *option, QStyle::SubControl control)
{
    return (option->state & QStyle::State_Enabled) && (option->state & QStyle::State_MouseOver)
        && (option->activeSubControls & control);
}

// State_Sunken likewise says only that something is pressed; the active part says what.
bool isPressed(const QStyleOptionComplex *option, QStyle::SubControl control)
{
    return (option->state & QStyle::State_Sunken) && (option->activeSubControls & control);
}

// A plain frame holding a row of tool buttons is the window's tool bar, whatever it is called.
bool isToolPanel(const QWidget *widget)
{
    // Comparing meta objects demands QFrame itself, so subclasses such as QLabel, which a
    // qobject_cast would let in, are turned away. It also makes the static_cast below valid.
    if (!widget || widget->metaObject() != &QFrame::staticMetaObject)
        return false;
    const auto *frame = static_cast<const QFrame *>(widget);
    // Only direct children count, so an outer frame that merely contains such a panel is not
    // painted as one. The search runs anew at each call, so buttons added later are noticed.
    return frame->frameShape() == QFrame::NoFrame
        && !frame->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Controls that show their own focus (an accent edge) need no dotted rectangle as well.
bool showsOwnFocus(const QWidget *widget)
{
    // A null widget fails every cast and gives false, so the focus ring is drawn for it.
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

QColor arrowColour(const QPalette &palette, bool enabled, bool hot)
{
    // The Disabled group is named outright because callers also pass false for one arrow of an
    // enabled control, such as a spin box at its limit, whose palette is still on a live group.
    if (!enabled)
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    // An arrow at rest sits 30% of the way to the button colour and takes the full text colour
    // when hot.
    return hot ? palette.color(QPalette::ButtonText)
               : mix(palette.color(QPalette::ButtonText), palette.color(QPalette::Button), 0.3);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style created here and deletes it with itself.
SkinStyle::SkinStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("StillmarkSkin"));
}

// Replaces Fusion's standard palette, so code that asks the style for its colours gets the ones
// the drawing below is made for.
QPalette SkinStyle::standardPalette() const
{
    return SkinPalette::palette();
}

// Cases that paint an element return without calling the base, as Fusion would otherwise paint its
// own version over it.
void SkinStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QPalette &palette = option->palette;
    switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        // The cast gives null for an option of another type; the button is then painted as an
        // ordinary one.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        buttonFace(painter, option->rect, palette, option->state,
            button && (button->features & QStyleOptionButton::DefaultButton));
        return;
    }
    case PE_PanelButtonTool:
        if (option->state & State_AutoRaise)
            flatFace(painter, option->rect, palette, option->state);
        else
            buttonFace(painter, option->rect, palette, option->state, false);
        return;
    // Left empty because buttonFace() already tints the edge of a default button.
    case PE_FrameDefaultButton:
        return;
    case PE_FrameFocusRect:
        if (!showsOwnFocus(widget)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor ring = SkinPalette::accent();
            ring.setAlpha(150);
            painter->setPen(ring);
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            painter->restore();
        }
        return;
    case PE_PanelLineEdit:
        // A line width of 0 means the edit has no frame, as inside a spin box or an editable combo
        // box. It gets only a flat fill, since a second rounded edge would show inside the outer
        // field.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0)
            field(painter, option->rect, palette, option->state);
        else
            painter->fillRect(option->rect, palette.brush(groupOf(option->state), QPalette::Base));
        return;
    case PE_FrameLineEdit: {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool focus = (option->state & State_HasFocus) && (option->state & State_Enabled);
        painter->setPen(focus ? SkinPalette::accent() : outline(palette));
        // Only the edge is wanted; a leftover brush would cover the contents.
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter->restore();
        return;
    }
    case PE_Frame:
        // The frame around a combo box's list is a class private to Qt, so it can only be
        // recognised by name.
        if (widget && widget->inherits("QComboBoxPrivateContainer")) {
            painter->save();
            painter->setPen(softEdge(palette));
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        } else {
            // Without State_Raised, panelFrame() uses its dark outline, and a sunken frame still
            // gets its shadow line.
            panelFrame(painter, option->rect, palette, option->state & ~State_Raised);
        }
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        checkBox(painter, option->rect, palette, option->state);
        return;
    case PE_IndicatorRadioButton:
        radioButton(painter, option->rect, palette, option->state);
        return;
    case PE_IndicatorMenuCheckMark:
        // An unchecked item leaves the space blank.
        if (option->state & State_On)
            checkMark(painter, QRectF(option->rect), SkinPalette::accent());
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight: {
        const Qt::ArrowType direction = element == PE_IndicatorArrowUp ? Qt::UpArrow
            : element == PE_IndicatorArrowDown                         ? Qt::DownArrow
            : element == PE_IndicatorArrowLeft                         ? Qt::LeftArrow
                                                                       : Qt::RightArrow;
        // 70% of the shorter side, but at most 9: a 10 by 10 area gives 7, a 16 by 16 one gives 9.
        const qreal size = std::min<qreal>(9, std::min(option->rect.width(), option->rect.height()) * 0.7);
        // Passing true for hot gives the full text colour; this option names no part that could be
        // tested for the mouse.
        chevron(
            painter, QRectF(option->rect), direction, arrowColour(palette, option->state & State_Enabled, true), size);
        return;
    }
    case PE_PanelMenu:
        painter->fillRect(option->rect, menuPanel(palette));
        return;
    case PE_FrameMenu:
        painter->save();
        painter->setPen(softEdge(palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_PanelTipLabel:
        painter->save();
        painter->fillRect(option->rect, palette.brush(QPalette::ToolTipBase));
        painter->setPen(softEdge(palette));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_PanelToolBar:
        toolPanel(painter, option->rect, palette);
        return;
    // Everything not listed keeps Fusion's look.
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void SkinStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case CE_MenuItem:
        drawMenuItem(option, painter, widget);
        return;
    // Uses the same colour as PE_PanelMenu, so the area without items does not stand out from the
    // menu.
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, menuPanel(option->palette));
        return;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter, widget);
        return;
    case CE_MenuBarEmptyArea:
        painter->save();
        painter->fillRect(option->rect, menuBar(option->palette));
        painter->setPen(outline(option->palette));
        // bottomLeft() of a QRect lies on its last row, so the line stays inside the bar.
        painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
        painter->restore();
        return;
    case CE_ShapedFrame:
        drawShapedFrame(option, painter, widget);
        return;
    case CE_ToolBar:
        toolPanel(painter, option->rect, option->palette);
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void SkinStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    switch (control) {
    case CC_ToolButton:
        drawToolButton(option, painter, widget);
        return;
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        return;
    case CC_SpinBox:
        drawSpinBox(option, painter, widget);
        return;
    case CC_GroupBox:
        drawGroupBox(option, painter, widget);
        return;
    case CC_ScrollBar:
        drawScrollBar(option, painter, widget);
        return;
    // Controls such as sliders and dials are left to Fusion.
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

void SkinStyle::drawShapedFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Only QStyleOptionFrame carries the frame's shape, so without it the base has to draw.
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (!frame) {
        QProxyStyle::drawControl(CE_ShapedFrame, option, painter, widget);
        return;
    }
    const QPalette &palette = frame->palette;
    const QRect r = frame->rect;
    switch (frame->frameShape) {
    case QFrame::NoFrame:
        // A frame without a shape normally paints nothing; the row of tool buttons is the one
        // exception.
        if (isToolPanel(widget))
            toolPanel(painter, r, palette);
        return;
    case QFrame::HLine:
    case QFrame::VLine: {
        painter->save();
        const bool horizontal = frame->frameShape == QFrame::HLine;
        const QPoint c = r.center();
        // A dark line through the middle with a faint light one beside it looks engraved. In a
        // horizontal rule 3 pixels high starting at 0, the dark line lies on row 1 and the light
        // one on row 2.
        const QLine dark
            = horizontal ? QLine(r.left(), c.y(), r.right(), c.y()) : QLine(c.x(), r.top(), c.x(), r.bottom());
        painter->setPen(outline(palette));
        painter->drawLine(dark);
        painter->setPen(QColor(255, 255, 255, 14));
        painter->drawLine(dark.translated(horizontal ? QPoint(0, 1) : QPoint(1, 0)));
        painter->restore();
        return;
    }
    case QFrame::StyledPanel:
        // Passing through PE_Frame lets the combo box list get its own border there.
        proxy()->drawPrimitive(PE_Frame, option, painter, widget);
        return;
    default:
        // The remaining shapes keep their state, so a raised frame gets the soft edge here, unlike
        // in PE_Frame.
        panelFrame(painter, r, palette, frame->state);
        return;
    }
}

void SkinStyle::drawToolButton(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (!tool) {
        QProxyStyle::drawComplexControl(CC_ToolButton, option, painter, widget);
        return;
    }
    // Asking proxy() instead of calling the method directly lets a style wrapped around this one
    // move the parts, and the painting follows.
    const QRect button = proxy()->subControlRect(CC_ToolButton, tool, SC_ToolButton, widget);
    const QRect menu = proxy()->subControlRect(CC_ToolButton, tool, SC_ToolButtonMenu, widget);

    // State_Sunken is set whichever part is pressed. It is cleared and put back only for the
    // button part, so pressing the menu arrow does not push the face in.
    State faceState = tool->state & ~State_Sunken;
    if (isPressed(tool, SC_ToolButton))
        faceState |= State_Sunken;
    // A flat face covers the button part alone, while a raised one spans the menu part too, so
    // that both read as one button with a dividing line.
    if (tool->subControls & SC_ToolButton) {
        if (tool->state & State_AutoRaise)
            flatFace(painter, button, tool->palette, faceState);
        else
            buttonFace(painter, button.united(menu), tool->palette, faceState, false);
    }
    const bool enabled = tool->state & State_Enabled;
    if (tool->subControls & SC_ToolButtonMenu) {
        painter->save();
        painter->setPen(outline(tool->palette));
        painter->drawLine(menu.left(), menu.top() + 4, menu.left(), menu.bottom() - 4);
        painter->restore();
        chevron(painter, QRectF(menu), Qt::DownArrow, arrowColour(tool->palette, enabled, true), 7);
    } else if (tool->features & QStyleOptionToolButton::HasMenu) {
        // A menu without a part of its own gets a small arrow in the corner. In a 24 by 24 button
        // at 0 the area covers 13 to 20 across and 15 to 20 down, and chevron() cuts the size from
        // 6 to 4 to fit its height of 6.
        const QRect corner(button.right() - 10, button.bottom() - 8, 8, 6);
        chevron(painter, QRectF(corner), Qt::DownArrow, arrowColour(tool->palette, enabled, true), 6);
    }

    // The option is const and shared with the caller, so the label works on a copy. Giving it
    // faceState keeps icon and text in step with the face.
    QStyleOptionToolButton label = *tool;
    label.state = faceState;
    const int margin = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
    label.rect = button.adjusted(margin, margin, -margin, -margin);
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
}

void SkinStyle::drawComboBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo) {
        QProxyStyle::drawComplexControl(CC_ComboBox, option, painter, widget);
        return;
    }
    const QPalette &palette = combo->palette;
    const bool enabled = combo->state & State_Enabled;
    const bool open = combo->state & State_On;
    const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
    // The arrow's column, inside the frame's edge.
    QRect column(arrow.left(), combo->rect.top() + 1, combo->rect.right() - arrow.left(), combo->rect.height() - 2);
    // For a box 100 by 24 at 0 with the arrow starting at 80, the column covers 80 to 98 and rows
    // 1 to 22, one pixel clear of the edge. The intersection keeps that margin even if the arrow's
    // rectangle reaches further out.
    column = column.intersected(combo->rect.adjusted(1, 1, -1, -1));
    // Mirrored, the column starts one pixel in from the left and ends at the arrow's right side:
    // an arrow ending at 19 gives 1 to 19.
    if (combo->direction == Qt::RightToLeft)
        column = QRect(combo->rect.left() + 1, column.top(), arrow.right() - combo->rect.left(), column.height());

    // Drops the pressed flag, but State_On stays, so buttonFace() still looks pushed in while the
    // list is open. The focus flag added then keeps the accent edge even when the focus is not in
    // the box itself.
    State state = combo->state & ~State_Sunken;
    if (open)
        state |= State_HasFocus;
    // An editable box is a text field with a button-coloured column; otherwise the whole box is
    // one button with a dividing line.
    if (combo->editable) {
        field(painter, combo->rect, palette, state);
        painter->save();
        QColor shade = palette.color(groupOf(combo->state), QPalette::Button);
        if (isHovered(combo, SC_ComboBoxArrow))
            shade = shade.lighter(118);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(shade);
        painter->drawRoundedRect(QRectF(column).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->restore();
    } else if (combo->frame) {
        buttonFace(painter, combo->rect, palette, state, false);
        painter->save();
        painter->setPen(QColor(0, 0, 0, 50));
        // The divider goes on the side of the column that faces the text.
        const int x = combo->direction == Qt::RightToLeft ? column.right() : column.left();
        painter->drawLine(x, column.top() + 4, x, column.bottom() - 4);
        painter->restore();
    }
    // Drawn last, over either background, and the only thing painted for a frameless box that
    // cannot be edited. The current text is not painted here; Qt asks for it separately as
    // CE_ComboBoxLabel.
    chevron(painter, QRectF(column), open ? Qt::UpArrow : Qt::DownArrow,
        open ? SkinPalette::accent() : arrowColour(palette, enabled, isHovered(combo, SC_ComboBoxArrow)), 8);
}

void SkinStyle::drawSpinBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
    if (!spin) {
        QProxyStyle::drawComplexControl(CC_SpinBox, option, painter, widget);
        return;
    }
    const QPalette &palette = spin->palette;
    // Comes before the check for buttons, so a spin box without any still gets its background.
    if (spin->frame)
        field(painter, spin->rect, palette, spin->state);
    else
        painter->fillRect(spin->rect, palette.brush(groupOf(spin->state), QPalette::Base));
    if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
        return;

    const QRect up = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxUp, widget);
    const QRect down = proxy()->subControlRect(CC_SpinBox, spin, SC_SpinBoxDown, widget);
    const bool rightToLeft = spin->direction == Qt::RightToLeft;
    // The buttons share one column reaching the field's edge, split by a faint line.
    const int inset = spin->frame ? 1 : 0;
    QRect column = up.united(down);
    // With a frame, a box 100 by 24 at 0 and buttons starting at 80, the column covers 80 to 98
    // and rows 1 to 22. Mirrored, buttons ending at 19 give 1 to 19. Without a frame it reaches
    // the box's very edge.
    column = rightToLeft ? QRect(spin->rect.left() + inset, spin->rect.top() + inset,
                 column.right() - spin->rect.left(), spin->rect.height() - 2 * inset)
                         : QRect(column.left(), spin->rect.top() + inset,
                             spin->rect.right() - inset - column.left() + 1, spin->rect.height() - 2 * inset);
    const bool enabled = spin->state & State_Enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.color(groupOf(spin->state), QPalette::Button).darker(108));
    painter->drawRoundedRect(QRectF(column).adjusted(0, 0, -0.5, -0.5), 3, 3);
    // Smoothing goes off again because the next lines use whole coordinates, which it would blur
    // over two pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(outline(palette));
    // This line separates the buttons from the text, so it changes sides with the direction.
    const int edge = rightToLeft ? column.right() : column.left();
    painter->drawLine(edge, column.top(), edge, column.bottom());
    painter->setPen(QColor(0, 0, 0, 45));
    painter->drawLine(column.left() + 3, down.top(), column.right() - 3, down.top());

    // Both halves are painted by the same loop, and only these values differ.
    struct Step
    {
        QRect rect;
        SubControl control;
        // False at the end of the range, which greys that arrow alone while the other stays
        // usable.
        bool possible;
        Qt::ArrowType direction;
    };
    const Step steps[] = {
        { up, SC_SpinBoxUp, bool(spin->stepEnabled & QAbstractSpinBox::StepUpEnabled), Qt::UpArrow },
        { down, SC_SpinBoxDown, bool(spin->stepEnabled & QAbstractSpinBox::StepDownEnabled), Qt::DownArrow },
    };
    for (const Step &step : steps) {
        // Skips the column's first pixel, and each tint below also leaves out the top and bottom
        // row, so the lines between the parts stay visible.
        const QRect area(column.left() + 1, step.rect.top(), column.width() - 1, step.rect.height());
        // A pressed part is usually under the mouse as well, so pressing has to be tested first.
        if (isPressed(spin, step.control))
            painter->fillRect(area.adjusted(0, 1, 0, -1), QColor(0, 0, 0, 50));
        else if (isHovered(spin, step.control))
            painter->fillRect(area.adjusted(0, 1, 0, -1), QColor(255, 255, 255, 22));
        const QColor colour = arrowColour(palette, enabled && step.possible, isHovered(spin, step.control));
        if (spin->buttonSymbols == QAbstractSpinBox::PlusMinus) {
            painter->setPen(QPen(colour, 1.5));
            const QPointF c = QRectF(area).center();
            painter->drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
            // Both signs share the horizontal stroke; the upright one makes the upper sign a plus.
            if (step.direction == Qt::UpArrow)
                painter->drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
        } else {
            chevron(painter, QRectF(area), step.direction, colour, 7);
        }
    }
    painter->restore();
}

void SkinStyle::drawGroupBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (!group) {
        QProxyStyle::drawComplexControl(CC_GroupBox, option, painter, widget);
        return;
    }
    const QPalette &palette = group->palette;
    const QRect label = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
    const QRect check = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxCheckBox, widget);
    // A check box needs the title row even when there is no text beside it.
    const bool titled = !group->text.isEmpty() || (group->subControls & SC_GroupBoxCheckBox);

    if (group->subControls & SC_GroupBoxFrame) {
        // A card under the title, where Fusion keeps the box's contents.
        QRect card = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
        if (titled) {
            const int titleHeight = std::max(
                proxy()->pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), group->fontMetrics.height());
            // The taller of indicator and text decides: 13 and 16 move the top down by 18.
            // setTop() leaves the bottom where it was, so the card gets shorter instead of sliding
            // down.
            card.setTop(card.top() + titleHeight + 2);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(softEdge(palette));
        // White at 7 of 255 alpha lifts the card only slightly and lets the window show through.
        painter->setBrush(QColor(255, 255, 255, 7));
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter->restore();
    }
    if ((group->subControls & SC_GroupBoxLabel) && !group->text.isEmpty()) {
        painter->save();
        QFont font = painter->font();
        // Bold type can be wider than the label's rectangle, which is why the flags below include
        // Qt::TextDontClip.
        font.setBold(true);
        painter->setFont(font);
        const QColor title
            = mix(palette.color(groupOf(group->state), QPalette::WindowText), palette.color(QPalette::Window), 0.18);
        painter->setPen(title);
        int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::TextDontClip;
        // When the style hint says shortcuts are not underlined, the ampersand is still taken out
        // of the text but no line is drawn.
        if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
            flags |= Qt::TextHideMnemonic;
        // Indented to line up with the card's rounded corner.
        const int indent = group->direction == Qt::RightToLeft ? -3 : 3;
        painter->drawText(label.translated(indent, 0), flags | Qt::AlignLeft, group->text);
        painter->restore();
    }
    if (group->subControls & SC_GroupBoxCheckBox) {
        // The indicator is drawn from a button option that takes the group's state and palette,
        // and so shows its check state. The rectangle must be set after the copy, which would
        // otherwise overwrite it with the whole group's.
        QStyleOptionButton box;
        box.QStyleOption::operator=(*group);
        box.rect = check;
        // Calling the primitive through proxy() gives it the same look as any other check box.
        proxy()->drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
    }
}

void SkinStyle::drawScrollBar(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar) {
        QProxyStyle::drawComplexControl(CC_ScrollBar, option, painter, widget);
        return;
    }
    const QPalette &palette = bar->palette;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const bool enabled = bar->state & State_Enabled;
    painter->save();
    // The track fills the whole bar first; arrows and handle are painted over it.
    painter->fillRect(bar->rect, mix(palette.color(QPalette::Window), palette.color(QPalette::Base), 0.55));
    painter->setPen(outline(palette));
    // The dark line runs along the top of a horizontal bar and the left of a vertical one.
    painter->drawLine(horizontal ? QLine(bar->rect.topLeft(), bar->rect.topRight())
                                 : QLine(bar->rect.topLeft(), bar->rect.bottomLeft()));
    painter->restore();

    // Right to left turns only horizontal bars around; vertical arrows keep their direction.
    const bool reversed = horizontal && bar->direction == Qt::RightToLeft;
    struct Arrow
    {
        SubControl control;
        Qt::ArrowType direction;
        // Compared with the slider's value, so the arrow greys once there is nothing left to
        // scroll that way: with a minimum of 0 and a value of 0 the first arrow is grey.
        bool possible;
    };
    const Arrow arrows[] = {
        { SC_ScrollBarSubLine, horizontal ? (reversed ? Qt::RightArrow : Qt::LeftArrow) : Qt::UpArrow,
            bar->sliderValue > bar->minimum },
        { SC_ScrollBarAddLine, horizontal ? (reversed ? Qt::LeftArrow : Qt::RightArrow) : Qt::DownArrow,
            bar->sliderValue < bar->maximum },
    };
    for (const Arrow &arrow : arrows) {
        // Parts the caller did not ask for are skipped.
        if (!(bar->subControls & arrow.control))
            continue;
        const QRect rect = proxy()->subControlRect(CC_ScrollBar, bar, arrow.control, widget);
        QColor colour = arrowColour(palette, enabled && arrow.possible, isHovered(bar, arrow.control));
        // Placed after the normal choice so that pressing overrides hover and grey alike.
        if (isPressed(bar, arrow.control))
            colour = SkinPalette::accent();
        chevron(painter, QRectF(rect), arrow.direction, colour, 7);
    }

    // Without a range there is nothing to drag, so only the track and greyed arrows are shown.
    if ((bar->subControls & SC_ScrollBarSlider) && bar->maximum > bar->minimum) {
        const QRect slider = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        QColor handle = palette.color(QPalette::Light);
        // The order matters: a disabled bar ignores pressing and hovering, and a handle being
        // dragged stays accent coloured although the mouse is over it.
        if (!enabled)
            handle = mix(handle, palette.color(QPalette::Window), 0.5);
        else if (isPressed(bar, SC_ScrollBarSlider))
            handle = SkinPalette::accent();
        else if (isHovered(bar, SC_ScrollBarSlider))
            handle = handle.lighter(130);
        scrollHandle(painter, slider, bar->orientation, handle);
    }
}
