/*
 * Switches a window to full screen and back, hiding the controls around its picture. Entering
 * records which controls were visible, and later showing is limited to that record. While full
 * screen is on, mouse events from the picture and the controls pass through the event filter,
 * which compares the cursor with the window's edges and shows or hides each group.
 */
#include "fullscreen.h"

#include <QCursor>
#include <QEvent>
#include <QWidget>

FullScreen::FullScreen(QWidget *window, QList<QWidget *> above, QList<QWidget *> below, QWidget *watched)
    : QObject(window)
    , m_window(window)
{
    for (QWidget *widget : above)
        m_above.append(widget);
    for (QWidget *widget : below)
        m_below.append(widget);
    watched->setMouseTracking(true);
    watched->installEventFilter(this);
    for (QWidget *widget : above + below)
        widget->installEventFilter(this);
}

void FullScreen::setOn(bool on)
{
    // A repeated call must stop here: entering twice would record the controls as already hidden,
    // and leaving would not bring them back.
    if (on == m_on)
        return;
    m_on = on;
    if (on) {
        m_wasMaximized = m_window->isMaximized();
        m_wasVisible.clear();
        for (const auto &list : { m_above, m_below }) {
            for (const QPointer<QWidget> &widget : list) {
                if (widget && widget->isVisibleTo(m_window))
                    m_wasVisible.append(widget);
            }
        }
        showControls(m_above, false);
        showControls(m_below, false);
        m_aboveShown = m_belowShown = false;
        m_window->showFullScreen();
    } else {
        showControls(m_above, true);
        showControls(m_below, true);
        if (m_wasMaximized)
            m_window->showMaximized();
        else
            m_window->showNormal();
    }
    emit changed(on);
}

void FullScreen::showControls(const QList<QPointer<QWidget>> &controls, bool shown)
{
    for (const QPointer<QWidget> &widget : controls) {
        if (widget && (!shown || m_wasVisible.contains(widget)))
            widget->setVisible(shown);
    }
}

int FullScreen::reach(const QList<QPointer<QWidget>> &controls) const
{
    int height = 0;
    for (const QPointer<QWidget> &widget : controls) {
        if (widget && m_wasVisible.contains(widget))
            height += widget->sizeHint().height();
    }
    return height;
}

void FullScreen::followMouse()
{
    // Events come from several widgets, each with its own coordinates, so the cursor is measured
    // against the window instead.
    const int y = m_window->mapFromGlobal(QCursor::pos()).y();
    const int height = m_window->height();
    // An edge brings its controls back; they stay while the mouse is over them.
    const bool above = y < (m_aboveShown ? reach(m_above) + EdgeZone : EdgeZone);
    // With controls 20 pixels high in a window of 1000, they appear from y = 994 and stay down
    // from y = 974.
    const bool below = y >= height - (m_belowShown ? reach(m_below) + EdgeZone : EdgeZone);
    if (above != m_aboveShown) {
        m_aboveShown = above;
        showControls(m_above, above);
    }
    if (below != m_belowShown) {
        m_belowShown = below;
        showControls(m_below, below);
    }
}

bool FullScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_on && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave))
        followMouse();
    // The event is only observed, so the widget still gets it.
    return QObject::eventFilter(watched, event);
}
