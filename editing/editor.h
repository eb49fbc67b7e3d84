#pragma once

#include <functional>
#include <memory>

#include <QString>

class QColor;
class QDialog;
class QImage;
class QWidget;

/// The program's way into the Editing dialog. The dialog and the image library under it live
/// in a module loaded at the first edit, so a start that never edits maps neither.
/// UI thread only.
namespace stillmark::editing
{
using Translate = std::function<QString(const QString &)>;
/// Puts a window the dialog opens into the program's language.
using PrepareWindow = std::function<void(QWidget *)>;

/// One snapshot's editing: on "Save" puts the edited copy into `picture` and returns true.
/// When the module cannot be loaded the user is told so, and nothing is saved.
bool editPicture(QImage &picture, const QColor &background, const Translate &translate, const PrepareWindow &prepare,
    QWidget *owner);

/// The Editing dialog made but not shown, for the language template; null with the loader's
/// message in `failure` when the module cannot be loaded.
std::unique_ptr<QDialog> makeDialog(const Translate &translate, QWidget *parent, QString &failure);

/// The module's file name, for tests and the install layout.
inline constexpr const char *ModuleFile = "stillmark-editing.so";
} // namespace stillmark::editing
