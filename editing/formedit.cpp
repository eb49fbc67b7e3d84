/*
 * Runs the Editing dialog on its own copy of the picture. The view holds the current picture, with
 * no second copy in the dialog: each command pushes it to the undo store, works out a new one and
 * hands that to setPicture, while Undo takes one back out. The colour and effect commands get
 * theirs from a modal preview window. editPicture ties it together and writes to the caller's
 * picture only after "Save".
 */
#include "formedit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>

#include "fonts.h"
#include "formpreviews.h"
#include "geometry.h"
#include "imageview.h"
#include "matbridge.h"
#include "tones.h"
#include "ui_formedit.h"

using stillmark::editing::PreviewSet;

namespace
{
// An empty view stays empty: the operations refuse an empty picture, and a menu command must
// not throw.
QImage flipped(const QImage &picture, stillmark::imaging::FlipDirection direction)
{
    if (picture.isNull())
        return picture;
    return stillmark::editing::toImage(stillmark::imaging::flip(stillmark::editing::toMat(picture), direction));
}

QImage equalized(const QImage &picture)
{
    if (picture.isNull())
        return picture;
    return stillmark::editing::toImage(stillmark::imaging::autoEqualize(stillmark::editing::toMat(picture)));
}
}

TFormEdit::TFormEdit(Translate translate, PrepareWindow prepare, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormEdit)
    , m_translate(std::move(translate))
    , m_prepare(std::move(prepare))
{
    m_ui->setupUi(this);
    setFont(arialPixels(14));
    m_ui->LayoutWindow->setMenuBar(m_ui->MainMenu1);
    // The client area is 832 x 508 below the menu bar.
    resize(832, 508 + m_ui->MainMenu1->sizeHint().height());
    m_ui->ImageEnView1->viewport()->installEventFilter(this);
    connect(m_ui->Vertical1, &QAction::triggered, this, &TFormEdit::Vertical1Click);
    connect(m_ui->Horizontal1, &QAction::triggered, this, &TFormEdit::Horizontal1Click);
    connect(m_ui->ColorAdjust1, &QAction::triggered, this, &TFormEdit::ColorAdjust1Click);
    connect(m_ui->Effects1, &QAction::triggered, this, &TFormEdit::Effects1Click);
    connect(m_ui->AutoEqualize1, &QAction::triggered, this, &TFormEdit::AutoEqualize1Click);
    connect(m_ui->Undo1, &QAction::triggered, this, &TFormEdit::Undo1Click);
    connect(m_ui->ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    // Must follow resize, as rect() gives the size to centre. A dialog with a parent opens on the
    // parent's screen, otherwise on the primary one.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormEdit::~TFormEdit()
{
    // Frees only the structure of pointers; the widgets are children of the dialog and go with it.
    delete m_ui;
}

void TFormEdit::assign(const QImage &picture, const QColor &background)
{
    m_ui->ImageEnView1->setBackgroundColor(background);
    setPicture(picture);
}

// The reference leads into the view, so take a copy to keep a picture across setPicture.
const QImage &TFormEdit::picture() const
{
    return m_ui->ImageEnView1->picture();
}

ImageView *TFormEdit::view() const
{
    return m_ui->ImageEnView1;
}

void TFormEdit::setPicture(const QImage &picture)
{
    m_ui->ImageEnView1->setPicture(picture);
    m_ui->ImageEnView1->fit();
}

void TFormEdit::Vertical1Click()
{
    // The push must come first: after setPicture, picture() is already the new one.
    m_undo.push(picture());
    setPicture(flipped(picture(), stillmark::imaging::FlipDirection::Vertical));
}

void TFormEdit::Horizontal1Click()
{
    m_undo.push(picture());
    setPicture(flipped(picture(), stillmark::imaging::FlipDirection::Horizontal));
}

void TFormEdit::ColorAdjust1Click()
{
    m_undo.push(picture());
    doPreviews(PreviewSet::ColorAdjust);
}

void TFormEdit::Effects1Click()
{
    m_undo.push(picture());
    doPreviews(PreviewSet::Effects);
}

void TFormEdit::AutoEqualize1Click()
{
    m_undo.push(picture());
    setPicture(equalized(picture()));
}

void TFormEdit::Undo1Click()
{
    QImage previous;
    if (m_undo.undo(previous))
        setPicture(previous);
}

void TFormEdit::doPreviews(PreviewSet set)
{
    TFormPreviews previews(picture(), set, m_translate, this);
    // The rectangle is invalid until a preview window has been closed once, so the first one keeps
    // its own size and place.
    if (m_previewsGeometry.isValid())
        previews.setGeometry(m_previewsGeometry);
    // Calling an empty std::function throws, so an empty one is skipped.
    if (m_prepare)
        m_prepare(&previews);
    const bool applied = previews.exec() == QDialog::Accepted;
    // Read after a cancel too, and while the window still exists.
    m_previewsGeometry = previews.geometry();
    // This result() is the preview window's picture, not the number QDialog gives under that name.
    if (applied)
        setPicture(previews.result());
}

void TFormEdit::keyPressEvent(QKeyEvent *event)
{
    // No cancel button, so Escape closes nothing; the close box is the way out without saving.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps the key from QDialog's own handler, which would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Refits the picture whenever the view changes size. The event is passed on, so the viewport
    // still handles its resize.
    if (watched == m_ui->ImageEnView1->viewport() && event->type() == QEvent::Resize)
        m_ui->ImageEnView1->fit();
    return QDialog::eventFilter(watched, event);
}

bool TFormEdit::editPicture(
    QImage &picture, const QColor &background, Translate translate, PrepareWindow prepare, QWidget *owner)
{
    // Both functions are copied, not moved, because prepare is used again just below.
    TFormEdit dialog(translate, prepare, owner);
    if (prepare)
        prepare(&dialog);
    dialog.assign(picture, background);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    picture = dialog.picture();
    return true;
}
