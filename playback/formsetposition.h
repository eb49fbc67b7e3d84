#pragma once

#include <QDialog>

#include "timetext.h"

namespace Ui
{
class FormSetPosition;
}

/**
 * The Set Position dialog: four unbounded whole-number boxes for hours, minutes, seconds and
 * frames and an "Ok" button. The caller fills it with setTime(), shows it modally and, when it
 * closes with Accepted, reads values() and turns them into a time with normalizedTimeCode().
 * The close box (and Escape) cancel. GUI thread only.
 */
class TFormSetPosition : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSetPosition(QWidget *parent = nullptr);
    ~TFormSetPosition() override;

    /// Puts a split position into the boxes; frames go back to 0.
    void setTime(int hours, int minutes, int seconds);
    /// The four numbers as typed.
    TimeCode values() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::FormSetPosition *m_ui;
};
