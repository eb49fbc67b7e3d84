#pragma once

#include <functional>

#include <QString>
#include <QStringList>

/// The folders the program reads its own files from (language files, help texts), first
/// choice first: the executable's folder, then the install's data folder as seen from the
/// executable's (bin/../share/stillmark), then the one the build was configured to install to.
/// Needs the application object.
QStringList dataFolders();

/// The first of the folders for which holds(folder) is true; the first folder when it holds
/// for none, so a file found nowhere is looked for where it always was. Empty for no folders.
QString dataFolderWith(
    const std::function<bool(const QString &folder)> &holds, const QStringList &folders = dataFolders());
