#include "snapshotsaver.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include "capture.h"
#include "imageformats.h"
#include "imageview.h"
#include "savedialog.h"

SnapshotSaver::SnapshotSaver(ImageView *view, DialogSource dialog, Grabber grab)
    : m_view(view)
    , m_dialog(std::move(dialog))
    , m_grab(std::move(grab))
{ }

bool SnapshotSaver::capture(bool &framePicked, const SnapshotOptions &options)
{
    return captureFrom(framePicked, options) != Source::Nothing;
}

SnapshotSaver::Source SnapshotSaver::captureFrom(bool &framePicked, const SnapshotOptions &options)
{
    QImage picture = m_view->picture();
    if (framePicked) {
        // A picked frame came through this routine during the search: it carries the geometry
        // and the flips already, and flipping it again would undo them.
        framePicked = false;
        m_view->setVideoFrame(QImage());
        return Source::Picked;
    }
    Source source = Source::Kept;
    if (QImage grabbed = m_grab ? m_grab() : QImage(); !grabbed.isNull()) {
        // The grab takes the picture's present size, so a geometry kept since the last Play
        // stays.
        Snapshot::resample(grabbed, picture.width(), picture.height());
        picture = std::move(grabbed);
        source = Source::Grabbed;
    } else if (!m_view->hasContent()) {
        return Source::Nothing;
    }
    Snapshot::applyGeometryAndFlips(
        picture, options.Geometry, options.FlipVert, options.FlipHor, m_aspect ? m_aspect() : 0.0);
    m_view->setPicture(picture);
    // The captured picture is what the view shows until the next frame arrives, flips included.
    m_view->setVideoFrame(QImage());
    return source;
}

bool SnapshotSaver::copyToClipboard(bool &framePicked, const SnapshotOptions &options)
{
    if (!capture(framePicked, options))
        return false;
    QGuiApplication::clipboard()->setImage(m_view->picture());
    return true;
}

SnapshotOutcome SnapshotSaver::takeSnapshot(bool &framePicked, SnapshotOptions &options, const QString &defaultFolder)
{
    const Source source = captureFrom(framePicked, options);
    if (source == Source::Nothing)
        return { SnapshotOutcome::Result::NoPicture, {} };
    // Frames that arrive while a dialog is open change the view, never this copy.
    QImage picture = m_view->picture();
    options.Path = Snapshot::usableOutputFolder(options.Path, defaultFolder);
    stillmark::WriteOptions writing;
    // Asked now, while the place is that of the picture captured; a picture kept from before
    // comes from no place known for sure.
    if (options.RecordSource && m_sourceOf && source != Source::Kept)
        writing.source = m_sourceOf(source == Source::Picked);

    QString fileName;
    if (options.SaveMode) {
        SaveImageDialog *const dialog = m_dialog();
        dialog->setFilterIndex(options.ExtenInd);
        dialog->setInitialDir(options.Path);
        dialog->setPreview(picture);
        // A picture kept from before has no place on the disc that is known for sure.
        dialog->setProposedName(m_propose && source != Source::Kept ? m_propose(source == Source::Picked) : QString());
        if (!dialog->execute())
            return { SnapshotOutcome::Result::Cancelled, {} };
        fileName = dialog->fileName();
        const QFileInfo chosen(fileName);
        options.Path = withTrailingSeparator(chosen.absolutePath());
        options.ExtenInd = dialog->filterIndex();
        options.Extension = chosen.suffix();
    } else {
        fileName = Snapshot::nextFreeName(options.Path, options.SaveName, options.Extension);
    }

    if (options.NeedEdit && m_edit && !m_edit(picture))
        return { SnapshotOutcome::Result::Cancelled, {} };
    stillmark::writeImage(Snapshot::toRgbImage(picture), fileName.toStdString(), writing);
    return { SnapshotOutcome::Result::Saved, fileName };
}
