// The main window's frame-search buttons and what the Find Frame dialog asks of the player.
#include <QSignalBlocker>
#include <QToolButton>

#include "formfindframe.h"
#include "formstillmark.h"
#include "framesearchplayer.h"
#include "imageview.h"
#include "mediaengine.h"
#include "ui_formstillmark.h"

namespace
{
class WindowSearchPlayer : public FrameSearchPlayer
{
public:
    explicit WindowSearchPlayer(TForm_Stillmark &window)
        : m_window(window)
    { }

    void playAdvanced(bool forward, double rate) override { m_window.Player().engine().DVDPlayAdvanced(forward, rate); }
    void playPause() override { m_window.ButtonPlayPauseClick(); }
    void pauseIfPlaying() override
    {
        if (m_window.ui()->ButtonPlayPause->property("Tag").toInt() != 0)
            m_window.ButtonPlayPauseClick();
    }
    QImage captureFrame() override
    {
        m_window.CaptureFrame();
        return m_window.ui()->ImageEnView1->picture();
    }

private:
    TForm_Stillmark &m_window;
};
}

void TForm_Stillmark::JvSpeedButtonLeftClick()
{
    runFrameSearch(false);
}

void TForm_Stillmark::JvSpeedButtonRightClick()
{
    runFrameSearch(true);
}

void TForm_Stillmark::runFrameSearch(bool forward)
{
    const int speed = m_ui->SpeedEdit->value();
    FrameSearchActive = true;
    FramePicked = false;
    SearchForward = forward;
    WindowSearchPlayer player(*this);
    {
        TFormFindFrame dialog(Settings, SearchForward, player, this);
        prepareDialog(&dialog);
        if (dialog.exec() == QDialog::Accepted) {
            if (const QImage picked = dialog.selectedImage(); !picked.isNull()) {
                ImageView *view = m_ui->ImageEnView1;
                view->setPicture(picked);
                // The picked frame is what shows, not the last frame the search played.
                view->setVideoFrame(QImage());
                view->viewport()->update();
                FramePicked = true;
            }
        }
    }
    // The search has paused the player, or it ended at the disc's end; either way the
    // player is not left running.
    m_ui->ButtonPlayPause->setProperty("Tag", 1);
    ButtonPlayPauseClick();
    {
        const QSignalBlocker quiet(m_ui->SpeedEdit);
        m_ui->SpeedEdit->setValue(speed);
    }
    SpeedEditChange();
    FrameSearchActive = false;
}
