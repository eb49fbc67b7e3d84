/*
 * Runs a small fixed-size dialog of four spin boxes, filled by setTime and read back by values.
 * The numbers pass through as they are: nothing here carries 75 minutes into an hour or refuses a
 * negative. An event filter on each box stops the copy, cut and paste keys before the box sees
 * them.
 */
#include "formsetposition.h"

#include <limits>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "ui_formsetposition.h"

namespace
{

bool isClipboardKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste);
}

} // namespace

TFormSetPosition::TFormSetPosition(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormSetPosition)
{
    m_ui->setupUi(this);
    QFont dialogFont(QStringLiteral("Arial"));
    dialogFont.setPixelSize(14);
    setFont(dialogFont);
    setFixedSize(353, 146);

    for (QSpinBox *box : { m_ui->EditHours, m_ui->EditMinutes, m_ui->EditSeconds, m_ui->EditFrames }) {
        // A QSpinBox left at its default range would clamp to 0 to 99.
        box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        box->setValue(0);
        box->installEventFilter(this);
    }
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The dialog's middle goes on the area's middle: with 1920 by 1040 at the origin it moves to
    // 783, 447.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormSetPosition::~TFormSetPosition()
{
    delete m_ui;
}

void TFormSetPosition::setTime(int hours, int minutes, int seconds)
{
    m_ui->EditHours->setValue(hours);
    m_ui->EditMinutes->setValue(minutes);
    m_ui->EditSeconds->setValue(seconds);
    m_ui->EditFrames->setValue(0);
}

TimeCode TFormSetPosition::values() const
{
    // interpretText() takes in what is typed but not yet committed by Enter or focus change.
    for (QSpinBox *box : { m_ui->EditHours, m_ui->EditMinutes, m_ui->EditSeconds, m_ui->EditFrames })
        box->interpretText();
    return { m_ui->EditHours->value(), m_ui->EditMinutes->value(), m_ui->EditSeconds->value(),
        m_ui->EditFrames->value() };
}

bool TFormSetPosition::eventFilter(QObject *watched, QEvent *event)
{
    // The boxes offer no clipboard commands, neither by menu nor by key.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        if (isClipboardKey(static_cast<QKeyEvent *>(event))) {
            // Accepting a ShortcutOverride makes Qt send the key on as a KeyPress instead of
            // firing a shortcut; that press is then swallowed here too.
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
