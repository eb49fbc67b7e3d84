#pragma once

#include <exception>
#include <functional>

#include <QString>

class QWidget;

/// How the windows tell the user that something they asked for failed: one sentence in the
/// user's language saying what failed, then the error's own text naming the cause.
/// UI thread only.
namespace ErrorReport
{
/// Shows `what` and `detail` in a message box over `parent` (or through the display a test set).
void show(QWidget *parent, const QString &what, const QString &detail);
/// The same for a caught exception.
void show(QWidget *parent, const QString &what, const std::exception &error);

using Display = std::function<void(const QString &what, const QString &detail)>;
/// Replaces the message box (tests); an empty display restores it. Returns the previous one.
Display setDisplay(Display display);
}
