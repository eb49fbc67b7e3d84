/*
 * Turns a frame position into the status line's translated text, or the menu word when no title is
 * playing.
 */
#include "positionfield.h"

#include <algorithm>

QString positionFieldText(const FramePosition &position, const std::function<QString(const QString &)> &translate)
{
    if (position.title < 1)
        return translate(QStringLiteral("Menu"));
    const int fps = std::max(1, position.framesPerSecond);
    // Whole seconds, rounded down: 15000 frames at 25 give 600, shown as 0:10:00.
    const int64_t length = std::max<int64_t>(0, position.titleFrames) / fps;
    const QString total = QStringLiteral("%1:%2:%3")
                              .arg(length / 3600)
                              .arg(length / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(length % 60, 2, 10, QLatin1Char('0'));
    // Each arg call fills the lowest-numbered markers left, so the calls must follow the pattern's
    // numbering.
    return translate(QStringLiteral("Title %1 \u00b7 Chapter %2 \u00b7 %3 / %4 \u00b7 frame %5"))
        .arg(position.title)
        .arg(position.chapter)
        .arg(frameTimeText(position.frame, fps), total)
        .arg(position.frame);
}
