#pragma once

#include <functional>

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRect>

#include "pagesets.h"
#include "undostore.h"

namespace Ui
{
class FormEdit;
}
class ImageView;

/// The Editing dialog: a copy of the snapshot, whole-picture commands from its menu bar
/// (flips, the colour and effect previews, automatic equalisation) and one-step undo over
/// the last six commands. "Save" ends it accepted (the caller writes the picture); the close
/// box ends it without; Escape does nothing, as the window has no cancel button. The caller's
/// picture is never touched: the dialog works on its own copy. UI thread only.
class TFormEdit : public QDialog
{
    Q_OBJECT

public:
    using Translate = std::function<QString(const QString &)>;
    /// Puts a window the dialog opens (the preview window) into the program's language.
    using PrepareWindow = std::function<void(QWidget *)>;

    TFormEdit(Translate translate, PrepareWindow prepare, QWidget *parent = nullptr);
    ~TFormEdit() override;

    /// The view takes a copy of the picture and the background colour it is shown on.
    void assign(const QImage &picture, const QColor &background);
    const QImage &picture() const;
    ImageView *view() const;
    int undoCount() const { return m_undo.size(); }

    void Vertical1Click();
    void Horizontal1Click();
    void ColorAdjust1Click();
    void Effects1Click();
    void AutoEqualize1Click();
    void Undo1Click();

    /// One snapshot's editing: creates, prepares and runs the dialog on a copy of `picture`;
    /// on "Save" puts the edited copy into `picture` and returns true.
    static bool editPicture(
        QImage &picture, const QColor &background, Translate translate, PrepareWindow prepare, QWidget *owner);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPicture(const QImage &picture);
    void doPreviews(stillmark::editing::PreviewSet set);

    Ui::FormEdit *m_ui;
    Translate m_translate;
    PrepareWindow m_prepare;
    UndoStore m_undo;
    /// The preview window's last size and place, for as long as this dialog lives.
    QRect m_previewsGeometry;
};
