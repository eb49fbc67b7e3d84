#pragma once

#include <algorithm>
#include <cstdint>

#include <QString>

/// A frame's time as hours, minutes, seconds and the frame within its second: "0:01:23.12".
inline QString frameTimeText(int64_t frame, int framesPerSecond)
{
    const int fps = std::max(1, framesPerSecond);
    const int64_t at = std::max<int64_t>(0, frame);
    const int64_t seconds = at / fps;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(at % fps, 2, 10, QLatin1Char('0'));
}
