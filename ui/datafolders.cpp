#include "datafolders.h"

#include <QCoreApplication>

QStringList dataFolders()
{
    // A build tree keeps everything beside the executable; an install keeps only the program in
    // its bin folder.
    return { QCoreApplication::applicationDirPath(), QStringLiteral(STILLMARK_DATA_DIR) };
}

QString dataFolderWith(const std::function<bool(const QString &folder)> &holds, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (holds(folder))
            return folder;
    }
    return folders.value(0);
}
