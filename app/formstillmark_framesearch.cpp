// The main window's frame-search buttons and what the Find Frame dialog asks of the player.
#include <memory>

#include <QSignalBlocker>
#include <QToolButton>

#include "formfindframe.h"
#include "formstillmark.h"
#include "framesearchplayer.h"
#include "imageview.h"
#include "mediaengine.h"
#include "sharpness.h"
#include "ui_formstillmark.h"

namespace
{
class WindowSearchPlayer : public FrameSearchPlayer
{
public:
    explicit WindowSearchPlayer(TForm_Stillmark &window)
        : m_window(window)
    { }

    bool stepFrame(int delta) override { return m_window.Player().stepExactly(delta); }
    bool stepInProgress() const override { return m_window.Player().stepInProgress(); }
    SearchFrame captureFrame() override
    {
        SearchFrame frame;
        m_window.CaptureFrame();
        frame.picture = m_window.ui()->ImageEnView1->picture();
        const PlaybackController::FramePlace place = m_window.Player().lastGrabPlace();
        frame.title = place.title;
        frame.frameIndex = place.frameIndex;
        frame.framesPerSecond = place.framesPerSecond;
        // Scored on the frame as decoded: geometry would blend the fields it keeps apart.
        if (const auto shown = m_window.Player().shownFrame(); shown && !shown->isEmpty())
            frame.sharpness
                = stillmark::media::fieldSharpness(shown->pixels.data(), shown->width, shown->height, shown->stride);
        return frame;
    }
    void setFrameShownHandler(std::function<void()> handler) override
    {
        // A new receiver each time: the old one takes its calls still queued with it, so no
        // call reaches a handler that was replaced or a dialog that has gone.
        m_receiver = std::make_unique<QObject>();
        if (handler)
            QObject::connect(&m_window.Player(), &PlaybackController::frameShown, m_receiver.get(), std::move(handler),
                Qt::QueuedConnection);
    }

private:
    TForm_Stillmark &m_window;
    std::unique_ptr<QObject> m_receiver;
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
        dialog.setMessageTranslator([this](const QString &text) { return TranslateMessage(text); });
        prepareDialog(&dialog);
        if (dialog.exec() == QDialog::Accepted) {
            if (const QImage picked = dialog.selectedImage(); !picked.isNull()) {
                // The player stands on the picked frame itself, not on the last one grabbed.
                if (const TFormFindFrame::GrabbedFrame *frame = dialog.selectedFrame())
                    m_player->holdFrame(frame->title, frame->frameIndex);
                ImageView *view = m_ui->ImageEnView1;
                view->setPicture(picked);
                // The picked frame is what shows, not the last frame the search played.
                view->setVideoFrame(QImage());
                view->viewport()->update();
                FramePicked = true;
            }
        }
    }
    // The search stepped a paused player; the button keeps the look of a paused one.
    m_ui->ButtonPlayPause->setProperty("Tag", 1);
    ButtonPlayPauseClick();
    {
        const QSignalBlocker quiet(m_ui->SpeedEdit);
        m_ui->SpeedEdit->setValue(speed);
    }
    SpeedEditChange();
    FrameSearchActive = false;
}
