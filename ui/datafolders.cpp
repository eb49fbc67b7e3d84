#include "datafolders.h"

#include <QCoreApplication>
#include <QDir>

QStringList dataFolders()
{
    // A build tree keeps everything beside the executable; an install keeps only the program in
    // its bin folder, the data where it was configured to go, or as far from bin/ under whatever
    // prefix a package moved it to.
    const QString program = QCoreApplication::applicationDirPath();
    QStringList folders { program, QDir::cleanPath(program + QStringLiteral("/" STILLMARK_DATA_FROM_BIN)),
        QStringLiteral(STILLMARK_DATA_DIR) };
    folders.removeDuplicates();
    return folders;
}

QString dataFolderWith(const std::function<bool(const QString &folder)> &holds, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (holds(folder))
            return folder;
    }
    return folders.value(0);
}
