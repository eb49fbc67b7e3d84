#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QTimer>

class QWidget;

/// The program's own drawn look, switched for every window at once. UI thread only.
///
/// While the skin is shown it is the application's style and palette, so windows opened later
/// get it as well. Colours a control set for itself follow the switch: a desktop colour it
/// copied becomes the skin's colour of the same role, and a text colour that would be hard to
/// read on the skin (the blue status text) is made readable; both go back when the skin is
/// switched off.
class SkinData : public QObject
{
    Q_OBJECT

public:
    explicit SkinData(QObject *parent = nullptr);
    /// Puts the desktop look back if the skin is shown.
    ~SkinData() override;

    /// The look last asked for; the screen follows it once the switch's delay has passed.
    bool active() const;
    /// Switching to the current value does nothing. Otherwise the look of every window
    /// (open now or opened later) changes 250 ms later, and then skinChanged is emitted.
    /// Switching back before then cancels the switch: nothing changes and nothing is emitted.
    void setActive(bool on);
    /// The skin's button-face colour (its palette's Button colour).
    QColor buttonFace() const;
    /// Applies the current look to one window's controls again (after they changed): their own
    /// colours, and controls with a style of their own that only adjusts the desktop look.
    void updateSkinControl(QWidget *window);
    /// Kept for the option set that is emptied when the skin is switched on; plain storage.
    void setOptions(int options);
    int options() const;

signals:
    void skinChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void switchLook();
    void showSkin();
    void showDesktop();
    void carryWidget(QWidget *widget);

    bool m_wanted = false;
    bool m_shown = false;
    bool m_carrying = false;
    QTimer m_delay;
    QString m_desktopStyle;
    QPalette m_desktopPalette;
    int m_options = 0;
};
