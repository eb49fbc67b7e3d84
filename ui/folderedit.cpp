/*
 * A line edit whose trailing action runs a picker callback, with the top-level window as owner and
 * the current text as start folder, and takes over the result.
 */
#include "folderedit.h"

#include <QAction>
#include <QFileDialog>
#include <QStyle>

FolderEdit::FolderEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_picker([](QWidget *owner, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, QString(), start);
    })
{
    QAction *button = addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("FolderEditBrowse"));
    button->setProperty("stillmarkRuntime", true);
    connect(button, &QAction::triggered, this, &FolderEdit::browse);
}

void FolderEdit::browse()
{
    const QString chosen = m_picker(window(), text());
    // A cancelled pick leaves the typed text alone.
    if (!chosen.isEmpty())
        setText(chosen);
}
