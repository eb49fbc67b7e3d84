// The main window's frame steps, clipboard copy, View switches and dropped discs.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "formstillmark.h"
#include "mediaengine.h"
#include "snapshotsaver.h"
#include "ui_formstillmark.h"

namespace
{
/// The one local disc a drag carries, or an empty text: a folder (a disc's root or its
/// VIDEO_TS), a VIDEO_TS.IFO, or a disc image.
QString droppedDisc(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    if (file.isDir())
        return file.absoluteFilePath();
    if (!file.isFile())
        return {};
    const QString suffix = file.suffix().toLower();
    const bool image
        = suffix == QLatin1String("iso") || suffix == QLatin1String("img") || suffix == QLatin1String("udf");
    const bool contents = file.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0;
    return image || contents ? file.absoluteFilePath() : QString();
}
}

void TForm_Stillmark::connectViewActions()
{
    connect(m_ui->NextFrame1, &QAction::triggered, this, &TForm_Stillmark::NextFrame1Click);
    connect(m_ui->PreviousFrame1, &QAction::triggered, this, &TForm_Stillmark::PreviousFrame1Click);
    connect(m_ui->CopySnapshot1, &QAction::triggered, this, &TForm_Stillmark::CopySnapshot1Click);
    connect(m_ui->DiscAspect1, &QAction::triggered, this, &TForm_Stillmark::DiscAspect1Click);
    connect(m_ui->Deinterlace1, &QAction::triggered, this, &TForm_Stillmark::Deinterlace1Click);
    connect(m_ui->Subtitles1, &QAction::triggered, this, &TForm_Stillmark::Subtitles1Click);
    // The shortcuts are the window's, whichever control has the focus; a box being typed in
    // keeps "." and "," and its own copy.
    for (QAction *action : { m_ui->NextFrame1, m_ui->PreviousFrame1, m_ui->CopySnapshot1 })
        action->setShortcutContext(Qt::WindowShortcut);
    setAcceptDrops(true);
    m_saver->setDiscAspect([this] { return m_player->discAspect(); });
    applyViewSwitches();
}

void TForm_Stillmark::NextFrame1Click()
{
    m_player->stepFrame(1);
}

void TForm_Stillmark::PreviousFrame1Click()
{
    m_player->stepFrame(-1);
}

void TForm_Stillmark::CopySnapshot1Click()
{
    if (m_saver->copyToClipboard(FramePicked, Settings))
        showStatus([this] { return TranslateMessage(QStringLiteral("The snapshot is on the clipboard.")); });
    else
        showStatus(
            [this] { return TranslateMessage(QStringLiteral("There is no picture to copy yet: play a disc first.")); });
}

void TForm_Stillmark::DiscAspect1Click(bool checked)
{
    Settings.ShowDiscAspect = checked;
    applyViewSwitches();
    saveSettings();
}

void TForm_Stillmark::Deinterlace1Click(bool checked)
{
    Settings.Deinterlace = checked;
    applyViewSwitches();
    saveSettings();
}

void TForm_Stillmark::Subtitles1Click(bool checked)
{
    // The switch is the Subtitles list's "Off".
    Settings.Subtitles = !checked;
    applyViewSwitches();
    saveSettings();
}

void TForm_Stillmark::applyViewSwitches()
{
    m_ui->DiscAspect1->setChecked(Settings.ShowDiscAspect);
    m_ui->Deinterlace1->setChecked(Settings.Deinterlace);
    m_ui->Subtitles1->setChecked(!Settings.Subtitles);
    m_player->setSubtitlesShown(Settings.Subtitles);
    m_player->setDeinterlace(Settings.Deinterlace);
    m_player->setShowDiscAspect(Settings.ShowDiscAspect);
}

void TForm_Stillmark::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedDisc(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm_Stillmark::dropEvent(QDropEvent *event)
{
    const QString disc = droppedDisc(event->mimeData());
    if (disc.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has finished: opening a disc takes a moment, and the source waits.
    QMetaObject::invokeMethod(
        this, [this, disc] { OpenDisc(disc); }, Qt::QueuedConnection);
}
