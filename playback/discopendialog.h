#pragma once

#include <functional>

#include <QFileDialog>

/// The disc menu's "Open ..." dialog: takes a VIDEO_TS folder or a disc's root folder as well
/// as a VIDEO_TS.IFO or a disc image. A folder that holds a disc opens at Open instead of
/// being entered. UI thread only.
class DiscOpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    using Translate = std::function<QString(const QString &)>;
    DiscOpenDialog(QWidget *parent, const Translate &translate);

    void setStartFolder(const QString &path);
    /// What to play: the chosen folder or image; a chosen VIDEO_TS.IFO gives its folder.
    QString discPath() const { return m_discPath; }

    /// Whether `folder` is a VIDEO_TS folder or a disc root holding one.
    static bool holdsDisc(const QString &folder);

public slots:
    void accept() override;

private:
    QString m_discPath;
};
