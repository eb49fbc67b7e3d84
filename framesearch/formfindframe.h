#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QImage>

#include "findframesettings.h"

namespace Ui
{
class FormFindFrame;
}
class FrameSearchPlayer;
class ThreadTimer;

/// The Find Frame dialog: each tick of its timer steps the paused player one exact frame in
/// the search's direction and grabs that frame as a thumbnail, so a search offers consecutive
/// frames; the sharpest carries a mark. The one selected when OK is pressed is the pick. Made
/// anew for every search. UI thread only.
class TFormFindFrame : public QDialog
{
    Q_OBJECT

public:
    /// `searchForward` is the main window's search direction, changed by the direction box.
    TFormFindFrame(
        FindFrameSettings &settings, bool &searchForward, FrameSearchPlayer &player, QWidget *parent = nullptr);
    ~TFormFindFrame() override;

    using Translate = std::function<QString(const QString &)>;
    /// Texts the dialog makes at run time go through `translate`.
    void setMessageTranslator(Translate translate) { m_translate = std::move(translate); }

    /// Where a grabbed frame lies, and how sharp it is.
    struct GrabbedFrame
    {
        int title = 0;
        int64_t frameIndex = -1;
        int framesPerSecond = 25;
        double sharpness = 0.0;
    };
    /// The frames of the last search, in the grid's order.
    const std::vector<GrabbedFrame> &grabbedFrames() const { return m_grabbed; }
    /// The selected frame; null when none is selected.
    const GrabbedFrame *selectedFrame() const;
    /// The sharpest frame of the last search, -1 before any.
    int sharpestIndex() const { return m_sharpest; }
    /// A frame's time as hours, minutes, seconds and the frame within the second: "0:01:23.12".
    static QString frameTimeText(int64_t frameIndex, int framesPerSecond);

    Ui::FormFindFrame *ui() const { return m_ui; }
    ThreadTimer *JvThreadTimerFrame() const { return m_timer; }
    /// Frames still to grab in a running search.
    int FramesLeft = 0;

    /// The selected picture at full size; null when none is selected.
    QImage selectedImage() const;
    /// The timer period for a number of grabs a second; below 1 counts as 1.
    static int intervalFor(int framesPerSec);

    // Handlers.
    void FormClose();
    void JvSpeedButtonStartClick();
    void JvSpeedButtonStopClick();
    void JvThreadTimerFrameTimer();
    void BtnOkClick();
    void EditFramesPerSecChange();
    void EditWidthChange();
    void EditHeightChange();
    void ComboBoxFrameDirChange();
    void ButtonSharpestClick();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();
    bool searching() const;
    /// Asks the player for the next frame; at the title's end the search stops there.
    void requestStep();
    /// The step has shown its frame (or failed): grab what is on screen.
    void land();
    void frameShown();
    /// The last grab or the title's end: the search is over.
    void finishSearch();
    void showSelection(int index);
    QString message(const char *text) const;

    Ui::FormFindFrame *m_ui;
    FindFrameSettings &m_settings;
    bool &m_searchForward;
    FrameSearchPlayer &m_player;
    ThreadTimer *m_timer;
    bool m_waitCursor = false;
    Translate m_translate;
    std::vector<GrabbedFrame> m_grabbed;
    int m_sharpest = -1;
    /// The running search's step: +1 forwards, -1 backwards, fixed at Start.
    int m_stepDelta = 1;
    /// A step was asked for and its frame has not been grabbed yet.
    bool m_awaitingStep = false;
    /// A tick came while a step was still on its way: the next step goes as soon as it lands.
    bool m_tickOwed = false;
    /// Why the last search ended early, shown beside the selected frame's time.
    QString m_endNote;
};
