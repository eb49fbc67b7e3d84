#pragma once

#include <QString>
#include <QStringList>

/// The list of discs played last that the disc menu offers: plain functions on lists of
/// paths, newest first. The file system is asked only whether a path is a file or a folder.
/// Any thread.
namespace stillmark::app
{
/// How many discs the list keeps.
inline constexpr int RecentDiscLimit = 8;

/// The path a played disc is remembered by: absolute and clean, a VIDEO_TS.IFO standing for
/// its folder and a disc's root for its VIDEO_TS, as playing resolves them. Empty for text
/// that cannot name a local disc (empty, too long, holding control characters).
QString recentDiscKey(const QString &path);

/// A stored list made safe to show: only absolute paths, each disc once at its newest place,
/// at most RecentDiscLimit.
QStringList sanitizedRecentDiscs(const QStringList &stored);

/// `list` after `path` has played: on top, once, the oldest dropped beyond the limit.
QStringList recentDiscsAfterPlaying(const QStringList &list, const QString &path);

/// A remembered disc that is gone: deleted, or its drive's mount or a drive itself removed.
bool isMissingDisc(const QString &path);
}
