#pragma once

#include <QDialog>
#include <QImage>

#include "findframesettings.h"

namespace Ui
{
class FormFindFrame;
}
class FrameSearchPlayer;
class ThreadTimer;

/// The Find Frame dialog: plays the disc at a tenth of normal speed while a timer grabs a run
/// of frames as thumbnails; the one selected when OK is pressed is the pick. Made anew for
/// every search. UI thread only.
class TFormFindFrame : public QDialog
{
    Q_OBJECT

public:
    /// `searchForward` is the main window's search direction, changed by the direction box.
    TFormFindFrame(
        FindFrameSettings &settings, bool &searchForward, FrameSearchPlayer &player, QWidget *parent = nullptr);
    ~TFormFindFrame() override;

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

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeControls();

    Ui::FormFindFrame *m_ui;
    FindFrameSettings &m_settings;
    bool &m_searchForward;
    FrameSearchPlayer &m_player;
    ThreadTimer *m_timer;
    bool m_waitCursor = false;
};
