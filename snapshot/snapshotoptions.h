#pragma once

#include <QString>

/// The user's options that a snapshot reads, and the ones a manual save updates (Path,
/// ExtenInd, Extension). Part of the persisted settings.
struct SnapshotOptions
{
    bool SaveMode = true;
    QString Extension = QStringLiteral("jpg");
    int ExtenInd = 1;
    QString Path;
    QString SaveName = QStringLiteral("snapshot");
    bool NeedEdit = false;
    bool FlipVert = false;
    bool FlipHor = false;
    int Geometry = 0;
    /// A saved picture records where it came from (disc, title, chapter, frame), where its
    /// type can hold it.
    bool RecordSource = true;
};
