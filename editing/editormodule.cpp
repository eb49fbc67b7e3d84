// The Editing dialog's module: the program loads it, and the image library with it, at the
// first edit (see editor.h).
#include "editor.h"
#include "formedit.h"

using stillmark::editing::PrepareWindow;
using stillmark::editing::Translate;

extern "C" __attribute__((visibility("default"))) bool stillmark_edit_picture(
    QImage &picture, const QColor &background, const Translate &translate, const PrepareWindow &prepare, QWidget *owner)
{
    return TFormEdit::editPicture(picture, background, translate, prepare, owner);
}

extern "C" __attribute__((visibility("default"))) QDialog *stillmark_make_edit_dialog(
    const Translate &translate, QWidget *parent)
{
    return new TFormEdit(
        translate, [](QWidget *) {}, parent);
}
