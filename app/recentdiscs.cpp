/*
 * Reduces each disc path to one canonical key and keeps the list of recent discs short and free of
 * repeats. Both list functions send a path through recentDiscKey before comparing, so different
 * spellings of one disc end up as equal strings. recentDiscsAfterPlaying compares the entries
 * already in its list as they stand, so that list should hold keys, such as the result of
 * sanitizedRecentDiscs. Nothing is kept between calls.
 */
#include "recentdiscs.h"

#include <QDir>
#include <QFileInfo>

namespace stillmark::app
{
namespace
{
// Far beyond any real path; a longer entry can only come from a damaged or hand-made store.
constexpr qsizetype MaxPathLength = 4096;

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}
}

QString recentDiscKey(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > MaxPathLength || hasControlCharacter(trimmed))
        return {};
    QString key = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    const QFileInfo file(key);
    // /d/VIDEO_TS/VIDEO_TS.IFO becomes /d/VIDEO_TS here, and /d becomes the same in the next step.
    // A path that no longer exists passes both steps with only its spelling cleaned.
    if (file.isFile() && file.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0)
        key = file.absolutePath();
    if (QFileInfo(key).isDir()) {
        const QString videoTs = QDir(key).filePath(QStringLiteral("VIDEO_TS"));
        if (QFileInfo(videoTs).isDir())
            key = videoTs;
    }
    return key;
}

QStringList sanitizedRecentDiscs(const QStringList &stored)
{
    QStringList list;
    for (const QString &entry : stored) {
        if (list.size() >= RecentDiscLimit)
            break;
        // A relative path would name a different place depending on where the program starts.
        if (!QDir::isAbsolutePath(entry.trimmed()))
            continue;
        const QString key = recentDiscKey(entry);
        if (!key.isEmpty() && !list.contains(key))
            list.append(key);
    }
    return list;
}

QStringList recentDiscsAfterPlaying(const QStringList &list, const QString &path)
{
    const QString key = recentDiscKey(path);
    if (key.isEmpty())
        return list;
    QStringList result { key };
    for (const QString &entry : list) {
        if (result.size() >= RecentDiscLimit)
            break;
        if (!result.contains(entry))
            result.append(entry);
    }
    return result;
}

bool isMissingDisc(const QString &path)
{
    return !QFileInfo::exists(path);
}
}
