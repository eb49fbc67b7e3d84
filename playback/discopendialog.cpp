#include "discopendialog.h"

#include <QDir>
#include <QFileInfo>

namespace
{
bool hasVideoTsIfo(const QDir &folder)
{
    return !folder.entryList({ QStringLiteral("VIDEO_TS.IFO") }, QDir::Files | QDir::Readable).isEmpty();
}
}

DiscOpenDialog::DiscOpenDialog(QWidget *parent, const Translate &translate)
    : QFileDialog(parent, translate(QStringLiteral("Open a DVD-Video folder or disc image")))
{
    setObjectName(QStringLiteral("DiscOpenDialog"));
    // Our own dialog: a native one could not be asked to take a folder as the answer.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(
        { translate(QStringLiteral("DVD-Video")) + QStringLiteral(" (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO *.img)"),
            translate(QStringLiteral("All files")) + QStringLiteral(" (*)") });
}

void DiscOpenDialog::setStartFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        setDirectory(info.absoluteFilePath());
    else if (!path.isEmpty() && info.absoluteDir().exists())
        setDirectory(info.absolutePath());
}

bool DiscOpenDialog::holdsDisc(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return false;
    if (hasVideoTsIfo(dir))
        return true;
    // File names on a disc's own file system may come in either case.
    const QStringList sub = dir.entryList({ QStringLiteral("VIDEO_TS") }, QDir::Dirs | QDir::NoDotAndDotDot);
    return !sub.isEmpty() && hasVideoTsIfo(QDir(dir.filePath(sub.constFirst())));
}

void DiscOpenDialog::accept()
{
    const QStringList chosen = selectedFiles();
    const QString picked = chosen.isEmpty() ? QString() : chosen.constFirst();
    const QFileInfo info(picked);
    if (!picked.isEmpty() && info.isFile()) {
        // Choosing the disc's VIDEO_TS.IFO means its folder.
        m_discPath = info.suffix().compare(QLatin1String("ifo"), Qt::CaseInsensitive) == 0 ? info.absolutePath()
                                                                                           : info.absoluteFilePath();
        QDialog::accept();
        return;
    }
    // A highlighted disc folder is the answer; with nothing highlighted, the disc folder the
    // dialog is showing.
    const QString shown = directory().absolutePath();
    const QString folder = picked.isEmpty() ? shown : info.absoluteFilePath();
    if (QFileInfo(folder).isDir() && holdsDisc(folder)) {
        m_discPath = folder;
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}
