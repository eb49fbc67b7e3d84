#pragma once

#include <QFont>

/// The windows are designed in Arial at a size in pixels, not points, so they look the same
/// at any screen resolution.
inline QFont arialPixels(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}
