#pragma once

#include <QImage>
#include <QString>

#include "rgbimage.h"
#include "stillsource.h"

/// Adds a trailing "/" unless the text is empty or already ends with one.
QString withTrailingSeparator(const QString &path);

/// Picture operations of a snapshot: geometry, flips, naming and the hand-over to the writers.
/// Pure functions on values; any thread.
namespace Snapshot
{
/// The geometry that follows the disc's own display aspect.
constexpr int DiscAspectGeometry = 4;

/// Height of a picture `width` wide brought to geometry 1 ("4 : 3"), 2 ("16 : 9"),
/// 3 ("47 : 20") or 4 ("Disc aspect": `discAspect`, width over height, when known), truncated;
/// any other geometry keeps `height`.
int geometryHeight(int geometry, int width, int height, double discAspect = 0.0);

/// Rescales by point sampling (no smoothing) to exactly width x height; nothing happens for an
/// empty picture or one that already has that size.
void resample(QImage &picture, int width, int height);

/// Brings the picture to the geometry, then flips it vertically and horizontally as asked.
void applyGeometryAndFlips(
    QImage &picture, int geometry, bool flipVertical, bool flipHorizontal, double discAspect = 0.0);

/// The first of folder + name + "_" + N + "." + extension, N = 1, 2, ..., that names no file.
QString nextFreeName(const QString &folder, const QString &name, const QString &extension);

/// Where on the disc a picture comes from.
struct DiscPlace
{
    QString volumeLabel;
    /// 0 for a menu.
    int title = 0;
    int chapter = 0;
    qint64 frameIndex = 0;
    int framesPerSecond = 25;
    /// The title's display aspect, "4:3" or "16:9"; empty when unknown (a menu).
    QString displayAspect;
};

/// A file name stem that says where the picture comes from: the volume label ("DVD" without
/// one), title, chapter and time as H-MM-SS.FF (FF the frame within its second), e.g.
/// "MYDISC_t01_c02_0-01-23.12"; a menu gives "MYDISC_menu_0-00-00.00". Characters that file
/// systems refuse become "_".
QString discPlaceName(const DiscPlace &place);

/// What a picture from `place` records of its source: `program` (name and version) wrote it,
/// with deinterlacing on or off. The disc is named by its volume label only, never a path.
stillmark::StillSource stillSource(const DiscPlace &place, const QString &program, bool deinterlaced);

/// Makes sure `path` is an existing folder (creating it with its parents); otherwise returns
/// `fallback`. The result is the folder to use, ending with "/" (a hand-edited setting may
/// lack it, and file names are formed by appending to it).
QString usableOutputFolder(const QString &path, const QString &fallback);

/// The picture as the writers take it (8-bit R, G, B).
stillmark::RgbImage toRgbImage(const QImage &picture);
}
