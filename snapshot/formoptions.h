#pragma once

#include <functional>

#include <QDialog>

#include "snapshotoptions.h"

namespace Ui
{
class FormOptions;
}

/// The Options dialog: how snapshots are named and saved, their geometry and flips, editing
/// before saving, whether they record their source, and the skin. Filled from the options when
/// shown, its file types and "As Is" then passed through translate; OK stores every control
/// into them, Cancel stores nothing. UI thread only.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    using Translate = std::function<QString(const QString &)>;
    TFormOptions(SnapshotOptions &options, bool &useSkin, Translate translate, QWidget *parent = nullptr);
    ~TFormOptions() override;

    /// Fills the controls from the options (and lower-cases the stored extension).
    void FormShow();
    /// The folder, type and name controls are usable only for automatic saving.
    void RadioManuallyClick();
    /// Stores every control into the options.
    void BtnOkClick();

    /// The extension a file-type caption stands for: its code between "(" and ")", lower case.
    static QString extensionOfCaption(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// The extension of the type in that row of the list.
    QString extensionAt(int row) const;
    /// The type list in the user's language; the extension of each row stays that of its type.
    void translateTypeCaptions();

    Ui::FormOptions *m_ui;
    SnapshotOptions &m_options;
    bool &m_useSkin;
    Translate m_translate;
};
