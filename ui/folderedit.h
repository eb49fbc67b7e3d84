#pragma once

#include <functional>

#include <QLineEdit>

/// A line edit for a folder with a browse button at its end that opens the desktop's folder
/// picker; the chosen folder lands in the edit as text. UI thread only.
class FolderEdit : public QLineEdit
{
    Q_OBJECT

public:
    /// Asks the user for a folder, starting at `start`; empty when the user cancels.
    using Picker = std::function<QString(QWidget *parent, const QString &start)>;

    explicit FolderEdit(QWidget *parent = nullptr);

    /// Replaces the desktop's folder picker (tests).
    void setPicker(Picker picker) { m_picker = std::move(picker); }
    /// What the browse button does.
    void browse();

private:
    Picker m_picker;
};
