/*
 * Prepares a captured picture for saving: corrects its shape, flips it, builds a file name from
 * the place on the disc, and converts pixels and place to the types of the stillmark namespace.
 * The functions keep no state between calls; the naming and folder helpers do consult the file
 * system.
 */
#include "capture.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

QString withTrailingSeparator(const QString &path)
{
    // An empty path stays empty, since a slash alone would name the root folder.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

namespace Snapshot
{
int geometryHeight(int geometry, int width, int height, double discAspect)
{
    double ratio = 0.0;
    switch (geometry) {
    case 1:
        ratio = 4.0 / 3.0;
        break;
    case 2:
        ratio = 16.0 / 9.0;
        break;
    case 3:
        ratio = 2.35;
        break;
    case DiscAspectGeometry:
        // Written as a negation so that NaN is caught along with zero and negative values.
        if (!(discAspect > 0.0))
            return height;
        ratio = discAspect;
        break;
    default:
        return height;
    }
    // The fraction is cut off: a width of 720 at 2.35 gives 306, from 306.38.
    return static_cast<int>(static_cast<double>(width) / ratio);
}

void resample(QImage &picture, int width, int height)
{
    // A very narrow picture can get a computed height of 0; it then keeps its size.
    if (picture.isNull() || width <= 0 || height <= 0 || picture.size() == QSize(width, height))
        return;
    // Qt's fast transformation is nearest-neighbour sampling.
    picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void applyGeometryAndFlips(QImage &picture, int geometry, bool flipVertical, bool flipHorizontal, double discAspect)
{
    // Only the height changes; the width is kept. Any geometry outside this range leaves the size
    // alone.
    if (geometry >= 1 && geometry <= DiscAspectGeometry)
        resample(picture, picture.width(), geometryHeight(geometry, picture.width(), picture.height(), discAspect));
    if (flipVertical)
        picture.mirror(false, true);
    if (flipHorizontal)
        picture.mirror(true, false);
}

QString nextFreeName(const QString &folder, const QString &name, const QString &extension)
{
    // Counting restarts at 1 on every call, so gaps are filled: with _1 and _3 present the result
    // ends in _2. The same name comes back until something exists under it. The folder is joined
    // as given and must already end in a separator.
    for (qint64 n = 1;; ++n) {
        const QString candidate = folder + name + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
        // A folder of that name is skipped too: a file could not replace it.
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString discPlaceName(const DiscPlace &place)
{
    QString label = place.volumeLabel.trimmed();
    if (label.isEmpty())
        label = QStringLiteral("DVD");
    for (QChar &c : label) {
        if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // A leading dot would hide the file.
    if (label.startsWith(QLatin1Char('.')))
        label[0] = QLatin1Char('_');

    // At 25 frames per second, frame 90061 is second 3602 with 11 frames over, which gives
    // "1-00-02.11".
    const int fps = place.framesPerSecond > 0 ? place.framesPerSecond : 25;
    const qint64 frame = std::max<qint64>(place.frameIndex, 0);
    const qint64 seconds = frame / fps;
    const QString time = QStringLiteral("%1-%2-%3.%4")
                             .arg(seconds / 3600)
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                             .arg(frame % fps, 2, 10, QLatin1Char('0'));
    // A title below 1 counts as a menu, and the chapter is then left out of the name.
    if (place.title < 1)
        return label + QStringLiteral("_menu_") + time;
    // Joined, not put through arg(): a label may hold "%1" itself.
    return label
        + QStringLiteral("_t%1_c%2_")
              .arg(place.title, 2, 10, QLatin1Char('0'))
              .arg(place.chapter, 2, 10, QLatin1Char('0'))
        + time;
}

stillmark::StillSource stillSource(const DiscPlace &place, const QString &program, bool deinterlaced)
{
    stillmark::StillSource source;
    source.program = program.toStdString();
    source.volumeLabel = place.volumeLabel.toStdString();
    source.title = std::max(0, place.title);
    source.chapter = place.chapter;
    source.frameIndex = std::max<qint64>(0, place.frameIndex);
    source.framesPerSecond = place.framesPerSecond;
    source.displayAspect = place.displayAspect.toStdString();
    source.deinterlaced = deinterlaced;
    return source;
}

QString usableOutputFolder(const QString &path, const QString &fallback)
{
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    // Checked again after mkpath, which catches both a failed creation and a path that names a
    // plain file. The fallback is returned unchanged, without a separator being added.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return fallback;
    return withTrailingSeparator(path);
}

stillmark::RgbImage toRgbImage(const QImage &picture)
{
    // Format_RGB32 is B, G, R, X in memory on the little-endian machines this runs on.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    // A picture already in this format shares its pixels instead of copying them. The named
    // variable keeps the buffer alive while constBits is being read.
    const QImage bgrx
        = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    return stillmark::rgbFromBgrx(
        bgrx.constBits(), bgrx.width(), bgrx.height(), static_cast<std::size_t>(bgrx.bytesPerLine()));
}
}
