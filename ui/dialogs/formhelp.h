#pragma once

#include <QDialog>

#include "links.h"

namespace Ui
{
class FormHelp;
}

/**
 * The Help dialog: the usage text in an editable memo and an OK button that closes it.
 * The text comes from the language's help text file in the given folder (unless a folder is
 * passed: the program's folder, else the installed data folder) and is the built-in English
 * text when the language has no such file or the file cannot be read. Edits in the memo live only as long as the
 * dialog. Filled completely by the constructor, so the caller translates it afterwards. GUI thread only.
 */
class TFormHelp : public QDialog
{
    Q_OBJECT

public:
    TFormHelp(const QString &language, const LinkSettings &links, QWidget *parent = nullptr);
    TFormHelp(const QString &language, const LinkSettings &links, const QString &helpFolder, QWidget *parent = nullptr);
    ~TFormHelp() override;

    /// The memo's lines as shown.
    QStringList lines() const;

private:
    Ui::FormHelp *m_ui;
};
