#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

/**
 * Shows a window's picture alone on the whole screen: the controls around it are hidden and
 * come back while the mouse rests near the top edge (those above the picture) or the bottom
 * edge (those below it). Leaving puts the window back as it was, maximised or not.
 * UI thread only.
 */
class FullScreen : public QObject
{
    Q_OBJECT

public:
    /// `above` and `below` are the controls hidden around the picture; `watched` is where the
    /// mouse moves while the picture fills the screen (the picture's viewport).
    FullScreen(QWidget *window, QList<QWidget *> above, QList<QWidget *> below, QWidget *watched);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void toggle() { setOn(!m_on); }

    /// How close to an edge, in pixels, the mouse must come to bring the controls back.
    static constexpr int EdgeZone = 6;

signals:
    void changed(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Shows the controls the mouse is near and hides the others.
    void followMouse();
    void showControls(const QList<QPointer<QWidget>> &controls, bool shown);
    int reach(const QList<QPointer<QWidget>> &controls) const;

    QWidget *m_window;
    QList<QPointer<QWidget>> m_above;
    QList<QPointer<QWidget>> m_below;
    /// What was visible before: controls the window hides of its own accord stay hidden.
    QList<QPointer<QWidget>> m_wasVisible;
    bool m_on = false;
    bool m_wasMaximized = false;
    bool m_aboveShown = false;
    bool m_belowShown = false;
};
