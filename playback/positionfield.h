#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "frametime.h"

/// Where the frame on screen lies, as the status line's position field shows it.
struct FramePosition
{
    /// 0 in a menu.
    int title = 0;
    int chapter = 0;
    int64_t frame = 0;
    int framesPerSecond = 25;
    int64_t titleFrames = 0;
};

/// "Title 1 · Chapter 2 · 0:01:23.12 / 0:10:00 · frame 2087" in the language of `translate`
/// (which is given the English pattern with %1..%5); "Menu" in a menu.
QString positionFieldText(const FramePosition &position, const std::function<QString(const QString &)> &translate);
