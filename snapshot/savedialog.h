#pragma once

#include <functional>

#include <QFileDialog>
#include <QImage>

class QLabel;

/// The snapshot save dialog: the nineteen file types in their fixed order, a preview of the
/// picture being saved, no question before replacing a file. One instance lives as long as the
/// main window, so it offers the name chosen last again; while it holds such a name, the type
/// list opens at the type of that name's extension. The types' captions pass through translate
/// each time the dialog runs, so it follows a change of language; their patterns stay. UI
/// thread only.
class SaveImageDialog : public QFileDialog
{
    Q_OBJECT

public:
    using Translate = std::function<QString(const QString &)>;
    explicit SaveImageDialog(Translate translate, QWidget *parent = nullptr);

    /// 1-based position of the type to preselect when the dialog holds no name yet.
    void setFilterIndex(int index);
    /// 1-based position of the type selected when the dialog closed.
    int filterIndex() const;
    void setInitialDir(const QString &folder);
    void setPreview(const QImage &picture);
    /// The name offered, without its extension, while the dialog remembers none; the
    /// preselected type's extension is added. Empty offers nothing.
    void setProposedName(const QString &stem) { m_proposedName = stem; }

    /// Runs the dialog; true when the user confirmed a name.
    bool execute();
    /// The full path chosen, with the selected type's extension added when none was typed.
    QString fileName() const { return m_fileName; }

private:
    /// Fills the type list in the current language.
    void showTypeList();

    Translate m_translate;
    QStringList m_filters;
    QLabel *m_preview = nullptr;
    QString m_fileName;
    QString m_proposedName;
    int m_filterIndex = 1;
};
