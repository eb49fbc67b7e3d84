#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

/// The program's own button pictures and language flags, drawn in code so the program ships
/// no image files. Every function returns a fresh picture; UI thread only.
namespace Glyphs
{
QIcon disc();
QIcon play();
QIcon pause();
QIcon stop();
QIcon snapshot();
QIcon options();
QIcon fit();
/// An 18 x 12 flag for the languages named exactly English, Russian, Arabic and German; a null
/// pixmap for any other name.
QPixmap flag(const QString &language);
}
