#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QObject>
#include <QString>

#include "discinfo.h"
#include "positionfield.h"
#include "titlestreams.h"
#include "videoframe.h"

class EngineView;
class ImageView;
class QAbstractButton;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;
class RulerWidget;
struct TimeCode;
namespace stillmark::media
{
class MediaEngine;
}

/// The main window's playback state, shared with the snapshot and frame-search code.
struct PlayerState
{
    QString DiscPath;
    int CurrentTitle = 0;
    int CurrentChapter = 0;
    int PositionSeconds = 0;
    int TitleSeconds = 1;
    bool PlaybackStarted = false;
    bool PauseAfterSeek = false;
    bool FrameSearchActive = false;
    bool SearchForward = false;
    bool FramePicked = false;
};

/// The window's controls that playback reads and keeps up to date.
struct PlayerControls
{
    QWidget *window = nullptr;
    QToolButton *playPause = nullptr;
    QAbstractButton *searchLeft = nullptr;
    QAbstractButton *searchRight = nullptr;
    QComboBox *boxTitle = nullptr;
    QComboBox *boxChapter = nullptr;
    QComboBox *comboSpeed = nullptr;
    QSpinBox *speedEdit = nullptr;
    QSpinBox *zoom = nullptr;
    RulerWidget *ruler = nullptr;
    ImageView *view = nullptr;
    QLabel *status = nullptr;
    /// Shows a message on the status line; `text` is called again whenever the language
    /// changes, so the line speaks the current one. Without it the label is set directly.
    std::function<void(std::function<QString()> text)> showStatus;
    /// The application title that the caption starts with.
    std::function<QString()> title;
};

/**
 * Plays a disc for the main window: Play/Pause/Stop, seeks, speed, titles, chapters and menus,
 * the position poll and the pause after a seek. The only code that talks to the engine.
 *
 * After every command the play button and the frame-search buttons show the engine's state:
 * "Pause" exactly while it runs, the search buttons enabled exactly while it is paused.
 * UI thread only.
 */
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    using Translate = std::function<QString(const QString &)>;
    PlaybackController(PlayerState &state, PlayerControls controls, Translate translate, QObject *parent = nullptr);
    ~PlaybackController() override;

    /// Polls the position every 500 ms while a disc plays.
    QTimer *positionTimer() const { return m_positionTimer; }
    /// Ends the pause that follows a seek made while paused.
    QTimer *pauseAfterSeekTimer() const { return m_pauseTimer; }

    // Disc choice and Play/Pause/Stop.
    /// Plays the disc at `path`: a drive, a disc image, a disc's root, its VIDEO_TS folder or
    /// the VIDEO_TS.IFO in it.
    void openDisc(const QString &path);
    void playPause();
    void stop();
    void drainEvents();
    /// Gives the buttons the look of the engine's state.
    void syncLook();

    // Position, ruler and seeks.
    void updatePositionDisplay();
    void poll();
    void seekToPosition();
    void pauseAfterSeekTick();
    void seekAtRuler(int x, int y);
    void stepArrow(bool forward);
    /// One frame forwards (1) or backwards (-1), exactly; a playing disc pauses first.
    void stepFrame(int delta);
    /// Plays the current title from a typed time; a time no title can have is refused.
    void playAtTypedTime(const TimeCode &typed);
    void drawRuler();
    void moveMarker();
    int rulerLabelStep() const;

    // Navigation and speed.
    void chooseTitle(int index);
    void chooseChapter(int index);
    void chooseMenu(int index);
    void applySpeed();
    void chooseSpeedEntry();
    void hover(int x, int y);
    void press();

    /// The frame on screen at the video's native size; null when there is none.
    QImage grabFrame();
    /// Where the frame grabFrame last returned lies.
    struct FramePlace
    {
        int title = 0;
        int64_t frameIndex = -1;
        int framesPerSecond = 25;
    };
    FramePlace lastGrabPlace() const { return m_lastGrabPlace; }

    /// Where the frame on screen lies; title 0 in a menu, nullopt without a frame.
    std::optional<FramePosition> framePosition() const;

    /// Steps the paused player `delta` frames exactly, without the button and caption work of a
    /// user's step (the frame search's step); false when the engine refuses.
    bool stepExactly(int delta);
    /// True while a seek or step has not yet shown its frame.
    bool stepInProgress() const;
    /// Brings the paused player exactly onto frame `frameIndex` of `title` and shows it, so the
    /// caption, the ruler and the next step start from it. False when the engine refuses.
    bool holdFrame(int title, int64_t frameIndex);

    /// Width over height that the disc means its picture on screen to have (4 : 3 or 16 : 9;
    /// a menu takes its first title's); 0 without a disc.
    double discAspect() const;
    /// Shows the video at the disc's aspect (true) or pixel for pixel (false).
    void setShowDiscAspect(bool on);
    /// Deinterlaces the pictures from now on; a paused picture is shown again through it.
    void setDeinterlace(bool on);
    bool deinterlace() const;

    // What the window reads of the disc and the picture.
    /// A disc is open and its titles were read.
    bool discOpened() const;
    std::optional<stillmark::media::DiscInfo> discInfo() const;
    /// The frame on screen as decoded (before the view's geometry); null when there is none.
    std::shared_ptr<const stillmark::media::VideoFrame> shownFrame() const;
    /// Pictures move on by themselves (neither paused nor stopped).
    bool running() const;

    // Sound tracks, subtitles and angles of the title being read.
    stillmark::media::TitleStreams titleStreams() const;
    bool selectAudioStream(int number);
    bool selectSubtitleStream(int number);
    bool selectAngle(int angle);
    void setSubtitlesShown(bool shown);
    void setLanguagePreferences(const stillmark::media::LanguagePreferences &preferences);

signals:
    /// The engine has graph events waiting; drainEvents handles them.
    void graphEvent();
    /// A new frame has reached the view.
    void frameShown();

private:
    /// Tests drive and inspect the engine beneath the window directly.
    friend struct PlaybackControllerTesting;
    stillmark::media::MediaEngine &engine() const;
    void play();
    void pause();
    void connectDisc();
    void showFrame(const QImage &frame);
    int windowWidth() const;
    void updateDisplayShape();
    QString message(const char *text) const { return m_translate(QString::fromLatin1(text)); }
    void setStatus(std::function<QString()> text);
    /// Backwards play held at the title's first frame: pause there, the speed box forwards.
    void endBackwardsAtStart();

    PlayerState &m_state;
    PlayerControls m_controls;
    Translate m_translate;
    EngineView *m_engineView = nullptr;
    QTimer *m_positionTimer = nullptr;
    QTimer *m_pauseTimer = nullptr;
    /// The video's size as the last frame or Play gave it.
    QSize m_nativeSize;
    bool m_showDiscAspect = false;
    /// The title whose aspect the view shows now, once known for the disc playing.
    int m_shapeTitle = 0;
    bool m_shapeKnown = false;
    FramePlace m_lastGrabPlace;
};
