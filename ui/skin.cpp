#include "skin.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include "skinpalette.h"
#include "skinstyle.h"

namespace
{

// Long enough that a user flicking the option back and forth sees one calm change.
constexpr int SwitchDelayMs = 250;

QStyle *createStyle(const QString &name)
{
    if (QStyle *style = QStyleFactory::create(name))
        return style;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

// A control with a proxy style of its own (the window's fixed-direction search buttons) is not
// restyled by the application; when its proxy only adjusts the desktop look, the skin goes
// beneath it instead, and the desktop style comes back when the skin is switched off.
void followOwnStyles(QWidget *window, bool skin, const QString &desktopStyle)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QHash<QProxyStyle *, QList<QWidget *>> users;
    for (QWidget *widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetStyle))
            continue;
        auto *proxy = qobject_cast<QProxyStyle *>(widget->style());
        if (proxy && !qobject_cast<SkinStyle *>(proxy))
            users[proxy].append(widget);
    }
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        QProxyStyle *proxy = it.key();
        const bool skinned = qobject_cast<SkinStyle *>(proxy->baseStyle()) != nullptr;
        if (skinned == skin)
            continue;
        if (!skinned && proxy->baseStyle()->name().compare(desktopStyle, Qt::CaseInsensitive) != 0)
            continue;
        for (QWidget *widget : it.value())
            proxy->unpolish(widget);
        proxy->setBaseStyle(skin ? new SkinStyle : createStyle(desktopStyle));
        for (QWidget *widget : it.value()) {
            proxy->polish(widget);
            QEvent change(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &change);
            widget->update();
        }
    }
}

// Windows hear of a new application palette through a posted event. Controls' own colours are
// judged against their window's, so the news must have arrived before they are.
void deliverPaletteToWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

} // namespace

SkinData::SkinData(QObject *parent)
    : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(SwitchDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &SkinData::switchLook);
}

SkinData::~SkinData()
{
    m_delay.stop();
    if (m_shown && QCoreApplication::instance()) {
        m_wanted = false;
        showDesktop();
    }
}

bool SkinData::active() const
{
    return m_wanted;
}

void SkinData::setActive(bool on)
{
    if (on == m_wanted)
        return;
    m_wanted = on;
    if (m_wanted == m_shown)
        m_delay.stop();
    else
        m_delay.start();
}

QColor SkinData::buttonFace() const
{
    if (m_wanted)
        return SkinPalette::palette().color(QPalette::Button);
    return (m_shown ? m_desktopPalette : QApplication::palette()).color(QPalette::Button);
}

void SkinData::updateSkinControl(QWidget *window)
{
    // Before the first switch there is nothing of the skin to apply or to undo.
    if (!window || m_desktopStyle.isEmpty())
        return;
    const bool wasCarrying = m_carrying;
    m_carrying = true;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets)
        carryWidget(widget);
    followOwnStyles(window, m_shown, m_desktopStyle);
    m_carrying = wasCarrying;
}

void SkinData::setOptions(int options)
{
    m_options = options;
}

int SkinData::options() const
{
    return m_options;
}

bool SkinData::eventFilter(QObject *watched, QEvent *event)
{
    // A control that sets its own colours while the skin is shown gets them fitted at once.
    if (event->type() == QEvent::PaletteChange && m_shown && !m_carrying && watched->isWidgetType()) {
        m_carrying = true;
        carryWidget(static_cast<QWidget *>(watched));
        m_carrying = false;
    }
    return QObject::eventFilter(watched, event);
}

void SkinData::switchLook()
{
    if (m_wanted == m_shown)
        return;
    if (m_wanted)
        showSkin();
    else
        showDesktop();
    emit skinChanged();
}

void SkinData::showSkin()
{
    m_desktopStyle = QApplication::style()->name();
    m_desktopPalette = QApplication::palette();
    QApplication::setStyle(new SkinStyle);
    QApplication::setPalette(SkinPalette::palette());
    deliverPaletteToWindows();
    m_shown = true;
    for (QWidget *window : QApplication::topLevelWidgets())
        updateSkinControl(window);
    qApp->installEventFilter(this);
}

void SkinData::showDesktop()
{
    qApp->removeEventFilter(this);
    // The palette last, so nothing the restored style brings along can change its colours.
    QApplication::setStyle(createStyle(m_desktopStyle));
    QApplication::setPalette(m_desktopPalette);
    deliverPaletteToWindows();
    m_shown = false;
    for (QWidget *window : QApplication::topLevelWidgets())
        updateSkinControl(window);
}

void SkinData::carryWidget(QWidget *widget)
{
    if (m_shown)
        SkinPalette::carryToSkin(widget, m_desktopPalette);
    else
        SkinPalette::carryToDesktop(widget, QApplication::palette());
}
