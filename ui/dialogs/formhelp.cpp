/*
 * Shows the help text of a language in a memo; without a given folder, the first data folder that
 * holds the language's help file is used.
 */
#include "formhelp.h"

#include <QDir>
#include <QFileInfo>

#include "datafolders.h"
#include "dialogsupport.h"
#include "helptext.h"
#include "ui_formhelp.h"

namespace
{
// If no folder has the file, this is still the first data folder, and helpLines() deals with the
// absence.
QString helpFolder(const QString &language)
{
    const QString name = helpFileName(language);
    return dataFolderWith([&name](const QString &folder) { return QFileInfo(QDir(folder).filePath(name)).isFile(); });
}
}

TFormHelp::TFormHelp(const QString &language, const LinkSettings &links, QWidget *parent)
    : TFormHelp(language, links, helpFolder(language), parent)
{ }

TFormHelp::TFormHelp(const QString &language, const LinkSettings &links, const QString &helpFolder, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormHelp)
{
    m_ui->setupUi(this);
    setUpInfoDialog(this, 608, 689);
    m_ui->Memo1->setPlainText(helpLines(language, links, helpFolder).join(QLatin1Char('\n')));
    connect(m_ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TFormHelp::~TFormHelp()
{
    delete m_ui;
}

// Reads the memo itself, so edits made by the user are included.
QStringList TFormHelp::lines() const
{
    return m_ui->Memo1->toPlainText().split(QLatin1Char('\n'));
}
