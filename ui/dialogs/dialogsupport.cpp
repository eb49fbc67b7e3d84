/*
 * Shared helpers for the information dialogs: one sets a dialog's font, size and place, the others
 * make a plain QLabel look and respond like a link.
 */
#include "dialogsupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

void setUpInfoDialog(QDialog *dialog, int clientWidth, int clientHeight)
{
    QFont dialogFont(QStringLiteral("Arial"));
    dialogFont.setPixelSize(14);
    dialog->setFont(dialogFont);
    dialog->setFixedSize(clientWidth, clientHeight);
    const QWidget *parent = dialog->parentWidget();
    // Uses the size fixed above, so that must be set first. A 373x505 dialog on a 1920x1080 area
    // goes to 959 - 186 = 773, 539 - 252 = 287. With no screen it is not moved.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

void styleLinkLabel(QLabel *label, bool bold)
{
    // Only these two attributes are set, so the label still follows its window's font.
    QFont font;
    font.setUnderline(true);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextFormat(Qt::PlainText);
}

bool isLinkClick(const QLabel *label, const QEvent *event)
{
    // The cast below is valid only for mouse events, so the type is tested first.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
}

void fitLinkLabel(QLabel *label)
{
    label->resize(label->sizeHint().width(), label->height());
}
