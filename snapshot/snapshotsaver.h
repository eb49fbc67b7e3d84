#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QString>

#include "snapshotoptions.h"
#include "stillsource.h"

class ImageView;
class SaveImageDialog;

/// What became of one press of the Snapshot button.
struct SnapshotOutcome
{
    enum class Result
    {
        Saved,
        /// The save dialog or the editing step was left without saving.
        Cancelled,
        /// Nothing has been on screen yet: nothing was written.
        NoPicture,
    };
    Result result = Result::Cancelled;
    QString fileName;
};

/// Takes the picture on screen through geometry, flips, the optional editing step, naming and
/// writing. The picture captured at the press is the one written, whatever frames arrive
/// while a dialog is open, and it is the one the view shows afterwards. UI thread only.
class SnapshotSaver
{
public:
    /// The frame on screen at its native size; null when nothing plays.
    using Grabber = std::function<QImage()>;
    /// The editing step: changes the picture and returns true to save it, false to save nothing.
    using Editor = std::function<bool(QImage &picture)>;

    /// The save dialog, made when a snapshot first needs it: building a file dialog costs
    /// more than the rest of the window's start.
    using DialogSource = std::function<SaveImageDialog *()>;

    SnapshotSaver(ImageView *view, DialogSource dialog, Grabber grab);

    /// Width over height of the disc's picture, for the "Disc aspect" geometry; 0 when unknown.
    using AspectSource = std::function<double()>;
    void setDiscAspect(AspectSource aspect) { m_aspect = std::move(aspect); }

    /// Installs the editing step that NeedEdit asks for; without one the picture is saved as it is.
    void setEditor(Editor edit) { m_edit = std::move(edit); }

    /// The name (without extension) the save dialog offers while it remembers none, for the
    /// picture just captured: `picked` when it is a frame picked in a search, else the frame
    /// just grabbed. Empty offers nothing.
    using NameProposal = std::function<QString(bool picked)>;
    void setNameProposal(NameProposal propose) { m_propose = std::move(propose); }

    /// Where the picture just captured comes from, for the file to record when RecordSource
    /// is on: `picked` as for NameProposal. Nothing is recorded without an answer.
    using SourceOf = std::function<std::optional<stillmark::StillSource>(bool picked)>;
    void setSourceOf(SourceOf sourceOf) { m_sourceOf = std::move(sourceOf); }

    /// Brings the frame on screen (or a picked frame, once) into the view's picture, at the
    /// options' geometry and flipped as they say, and shows it. Returns false when there is
    /// no picture at all: nothing has been played or picked yet.
    bool capture(bool &framePicked, const SnapshotOptions &options);

    /// One snapshot: capture, choose the file (dialog or next free name), edit, write (with the
    /// source the file can hold, when RecordSource is on and the place is known).
    /// Updates Path (always), ExtenInd and Extension (manual save) as a save does.
    /// Throws stillmark::Exception when the file cannot be written.
    SnapshotOutcome takeSnapshot(bool &framePicked, SnapshotOptions &options, const QString &defaultFolder);

    /// Puts the picture a snapshot would save (captured as capture() does) on the clipboard;
    /// writes no file and opens no dialog. False when there is no picture at all.
    bool copyToClipboard(bool &framePicked, const SnapshotOptions &options);

private:
    enum class Source
    {
        Nothing,
        Picked,
        Grabbed,
        /// No frame: the view's picture as it stands.
        Kept,
    };
    Source captureFrom(bool &framePicked, const SnapshotOptions &options);

    ImageView *m_view;
    DialogSource m_dialog;
    Grabber m_grab;
    Editor m_edit;
    AspectSource m_aspect;
    NameProposal m_propose;
    SourceOf m_sourceOf;
};
