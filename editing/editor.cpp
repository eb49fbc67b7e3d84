/*
 * Finds the editing module's two C functions by name and passes calls on to them. Both public
 * functions go through entry(), which asks for the module and looks up the symbol on each call. A
 * failure comes back as null and a text, which editPicture shows to the user and makeDialog leaves
 * to its caller.
 */
#include "editor.h"

#include <dlfcn.h>

#include <QColor>
#include <QDialog>
#include <QImage>

#include "errorreport.h"
#include "modules.h"

namespace stillmark::editing
{
namespace
{

using EditEntry = bool (*)(QImage &, const QColor &, const Translate &, const PrepareWindow &, QWidget *);
using MakeEntry = QDialog *(*)(const Translate &, QWidget *);

/// The module's function `name`, or null with the reason in `failure`.
template<typename Entry> Entry entry(const char *name, QString &failure)
{
    std::string loaderFailure;
    void *module = loadModule(ModuleFile, loaderFailure);
    if (!module) {
        failure = QString::fromStdString(loaderFailure);
        return nullptr;
    }
    // C linkage carries no parameter types, so nothing checks this cast: EditEntry and MakeEntry
    // must be kept equal to the definitions in editormodule.cpp.
    auto function = reinterpret_cast<Entry>(dlsym(module, name));
    if (!function)
        failure = QStringLiteral("%1 has no %2").arg(QLatin1String(ModuleFile), QLatin1String(name));
    return function;
}

} // namespace

bool editPicture(
    QImage &picture, const QColor &background, const Translate &translate, const PrepareWindow &prepare, QWidget *owner)
{
    QString failure;
    const auto edit = entry<EditEntry>("stillmark_edit_picture", failure);
    if (!edit) {
        ErrorReport::show(owner, translate(QStringLiteral("The Editing dialog could not be opened.")), failure);
        return false;
    }
    return edit(picture, background, translate, prepare, owner);
}

std::unique_ptr<QDialog> makeDialog(const Translate &translate, QWidget *parent, QString &failure)
{
    const auto make = entry<MakeEntry>("stillmark_make_edit_dialog", failure);
    // The caller owns the dialog and must destroy it before the parent, which would otherwise
    // delete it too.
    return std::unique_ptr<QDialog>(make ? make(translate, parent) : nullptr);
}

} // namespace stillmark::editing
