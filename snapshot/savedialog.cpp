/*
 * Runs a save dialog whose filter strings stand in the same order as the format table, so one
 * position identifies both a filter and its format. Positions are 1-based at the interface and
 * lose one before indexing. The setters only prepare a run; execute() rebuilds the filters, picks
 * the type and name to open with, then blocks until the user answers. Only a confirmed run
 * replaces the remembered file name, which in turn steers the next run.
 */
#include "savedialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "imageformats.h"

namespace
{
QString filterText(const stillmark::ImageFormat &format, const SaveImageDialog::Translate &translate)
{
    const QString caption = QString::fromUtf8(format.caption.data(), static_cast<qsizetype>(format.caption.size()));
    // The pattern goes last, where the dialog looks for it, whatever the caption holds.
    return (translate ? translate(caption) : caption) + QStringLiteral(" (")
        + QString::fromUtf8(format.pattern.data(), static_cast<qsizetype>(format.pattern.size())) + QLatin1Char(')');
}

QString extensionOf(const stillmark::ImageFormat &format)
{
    const std::string_view ext = format.extensions.front();
    return QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
}
}

SaveImageDialog::SaveImageDialog(Translate translate, QWidget *parent)
    : QFileDialog(parent)
    , m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("SaveDialog1"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Our own dialog, so the preview pane can sit beside the file list.
    setOption(QFileDialog::DontUseNativeDialog);
    // execute() returns the confirmed path without asking about an existing file, so a caller that
    // writes there replaces it.
    setOption(QFileDialog::DontConfirmOverwrite);
    showTypeList();

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("SaveDialogPreview"));
    m_preview->setFixedSize(200, 160);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // The new column goes one past the grid's last, in row 1. Without a grid layout the label
    // stays a plain child of the dialog.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_preview, 1, grid->columnCount(), 1, 1);
    // Room for the file list's columns beside the preview; the user's own size is kept after.
    resize(900, 520);
}

void SaveImageDialog::showTypeList()
{
    m_filters.clear();
    for (const auto &format : stillmark::formatTable())
        m_filters << filterText(format, m_translate);
    setNameFilters(m_filters);
}

// Only stored here; execute() checks the range and uses 1 for a position outside the list.
void SaveImageDialog::setFilterIndex(int index)
{
    m_filterIndex = index;
}

// Found by comparing text, so m_filters must hold exactly the strings given to setNameFilters. A
// filter that is not in the list counts as the first.
int SaveImageDialog::filterIndex() const
{
    const int index = static_cast<int>(m_filters.indexOf(selectedNameFilter()));
    return index >= 0 ? index + 1 : 1;
}

void SaveImageDialog::setInitialDir(const QString &folder)
{
    if (!folder.isEmpty())
        setDirectory(folder);
}

void SaveImageDialog::setPreview(const QImage &picture)
{
    // The 4 pixels leave room for the frame: a 720x576 picture is fitted into 196x156 and becomes
    // 195x156.
    m_preview->setPixmap(QPixmap::fromImage(
        picture.scaled(m_preview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool SaveImageDialog::execute()
{
    showTypeList();
    int index = m_filterIndex;
    if (!m_fileName.isEmpty()) {
        // A remembered name decides the type the list opens at.
        const auto *format = stillmark::formatForExtension(QFileInfo(m_fileName).suffix().toLower().toStdString());
        // A remembered name with an unknown extension opens at the first type, not at the one set
        // by setFilterIndex.
        index = 1;
        if (format) {
            const auto table = stillmark::formatTable();
            // The subtraction needs a pointer into this very table: the third entry is at offset 2
            // and gives position 3.
            index = static_cast<int>(format - table.data()) + 1;
        }
        selectFile(QFileInfo(m_fileName).fileName());
    }
    if (index < 1 || index > m_filters.size())
        index = 1;
    selectNameFilter(m_filters.at(index - 1));
    if (m_fileName.isEmpty() && !m_proposedName.isEmpty())
        selectFile(m_proposedName + QLatin1Char('.')
            + extensionOf(stillmark::formatTable()[static_cast<std::size_t>(index - 1)]));

    // Cancelling returns before m_fileName changes, so an earlier name is offered again next time.
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return false;
    QString chosen = selectedFiles().constFirst();
    if (QFileInfo(chosen).suffix().isEmpty()) {
        const int selected = filterIndex();
        chosen += QLatin1Char('.') + extensionOf(stillmark::formatTable()[static_cast<std::size_t>(selected - 1)]);
    }
    m_fileName = chosen;
    return true;
}
