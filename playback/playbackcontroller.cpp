#include "playbackcontroller.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "encryption.h"
#include "engineview.h"
#include "glyphs.h"
#include "imageview.h"
#include "mediaengine.h"
#include "rulerwidget.h"
#include "soundoutput.h"
#include "timetext.h"

using stillmark::media::DVDMenu;
using stillmark::media::GraphState;
using stillmark::media::MediaEngine;

namespace
{
// Numbers the engine reports as text; anything that is not an integer reads as `fallback`.
int engineInteger(const std::string &text, int fallback)
{
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

std::optional<int> engineSeconds(const MediaEngine &engine, const char *property)
{
    return ParseTimeText(QString::fromStdString(engine.DVDGetProperty(property, "")));
}
}

PlaybackController::PlaybackController(
    PlayerState &state, PlayerControls controls, Translate translate, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_controls(controls)
    , m_translate(std::move(translate))
{
    m_engineView = new EngineView(this);
    // Without a sound device the sink refuses to open and the engine plays silently.
    engine().SetAudioSink(std::make_shared<SoundOutput>());
    m_positionTimer = new QTimer(this);
    m_positionTimer->setObjectName(QStringLiteral("Timer1"));
    m_positionTimer->setInterval(500);
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setObjectName(QStringLiteral("ThreadTimer3"));
    m_pauseTimer->setInterval(1000);
    m_pauseTimer->setTimerType(Qt::PreciseTimer);
    connect(m_engineView, &EngineView::frameShown, this, &PlaybackController::showFrame);
    connect(m_engineView, &EngineView::graphEvent, this, &PlaybackController::graphEvent);
}

PlaybackController::~PlaybackController() = default;

MediaEngine &PlaybackController::engine() const
{
    return m_engineView->engine();
}

int PlaybackController::windowWidth() const
{
    return m_controls.window->frameGeometry().width();
}

void PlaybackController::showFrame(const QImage &frame)
{
    // The picture takes the video's size when the video's size changes (or is first known),
    // not whenever it differs: a snapshot's geometry keeps the picture's size until the next Play.
    if (frame.size() != m_nativeSize) {
        m_nativeSize = frame.size();
        m_controls.view->resizeCanvas(frame.width(), frame.height());
        m_shapeKnown = false;
    }
    if (m_showDiscAspect && (!m_shapeKnown || m_state.CurrentTitle != m_shapeTitle))
        updateDisplayShape();
    m_controls.view->setVideoFrame(frame);
    // A frame picked by a search stands for the snapshot only while no other has replaced it
    // on screen ("." after a pick saves the next frame, not the pick).
    m_state.FramePicked = false;
    endBackwardsAtStart();
    emit frameShown();
}

void PlaybackController::endBackwardsAtStart()
{
    if (m_controls.speedEdit->value() >= 0 || engine().PlayForward() || engine().PlaySpeed() <= 0.0
        || engine().State() != GraphState::Running)
        return;
    const auto shown = engine().CurrentFrame();
    if (!shown || shown->title < 1 || shown->frameIndex != 0)
        return;
    // The engine holds the first frame; the button must not go on saying "Pause", and the next
    // Play can only go forwards.
    pause();
    {
        const QSignalBlocker quiet(m_controls.speedEdit);
        m_controls.speedEdit->setValue(-m_controls.speedEdit->value());
    }
    applySpeed();
}

double PlaybackController::discAspect() const
{
    const auto info = engine().GetDiscInfo();
    if (!info || info->titles.empty())
        return 0.0;
    const int title
        = m_state.CurrentTitle >= 1 && size_t(m_state.CurrentTitle) <= info->titles.size() ? m_state.CurrentTitle : 1;
    return info->titles[size_t(title - 1)].displayAspect == stillmark::media::DisplayAspect::SixteenByNine ? 16.0 / 9.0
                                                                                                           : 4.0 / 3.0;
}

void PlaybackController::setShowDiscAspect(bool on)
{
    m_showDiscAspect = on;
    updateDisplayShape();
}

void PlaybackController::setDeinterlace(bool on)
{
    if (engine().Deinterlace() == on)
        return;
    engine().SetDeinterlace(on);
    // The paused picture was made before the switch: the same frame again, through it, so
    // what a snapshot saves is what the switch says.
    if (m_state.PlaybackStarted && engine().State() == GraphState::Paused)
        engine().DVDStepFrame(0);
}

void PlaybackController::updateDisplayShape()
{
    m_shapeTitle = m_state.CurrentTitle;
    m_shapeKnown = !m_nativeSize.isEmpty();
    const double aspect = m_showDiscAspect ? discAspect() : 0.0;
    if (aspect <= 0.0 || m_nativeSize.isEmpty()) {
        m_controls.view->setDisplayShape({}, {});
        return;
    }
    // As the geometry of a snapshot does: the width stays, the height follows the aspect.
    const QSize shown(m_nativeSize.width(), qRound(m_nativeSize.width() / aspect));
    m_controls.view->setDisplayShape(m_nativeSize, shown);
}

void PlaybackController::syncLook()
{
    const GraphState state = engine().State();
    const bool playing = state == GraphState::Running;
    m_controls.playPause->setIcon(playing ? Glyphs::pause() : Glyphs::play());
    m_controls.playPause->setProperty("Tag", playing ? 1 : 0);
    m_controls.playPause->setText(message(playing ? "Pause" : "Play"));
    // Frame search works from a paused picture only.
    m_controls.searchLeft->setEnabled(state == GraphState::Paused);
    m_controls.searchRight->setEnabled(state == GraphState::Paused);
}

void PlaybackController::openDisc(const QString &path)
{
    m_state.DiscPath = path.trimmed();
    // The disc's table of contents stands for its folder.
    if (const QFileInfo file(m_state.DiscPath);
        file.isFile() && file.fileName().compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0)
        m_state.DiscPath = file.absolutePath();
    if (QFileInfo(m_state.DiscPath).isDir()) {
        const QString videoTs = QDir(m_state.DiscPath).filePath(QStringLiteral("VIDEO_TS"));
        if (QFileInfo(videoTs).isDir())
            m_state.DiscPath = videoTs;
    }
    engine().Stop();
    if (engine().GetGraphCreated())
        engine().Disconnect();
    syncLook();
    m_controls.view->setVideoFrame(QImage());
    m_controls.view->viewport()->update();
    m_state.PositionSeconds = 0;
    m_positionTimer->stop();
    playPause();
}

void PlaybackController::playPause()
{
    if (m_controls.playPause->property("Tag").toInt() != 0)
        pause();
    else
        play();
}

void PlaybackController::pause()
{
    engine().Pause();
    syncLook();
    m_state.PauseAfterSeek = false;
}

void PlaybackController::connectDisc()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    engine().SetDVDInputPath(m_state.DiscPath.isEmpty() ? std::string("Default") : m_state.DiscPath.toStdString());
    engine().SetRenderVideo(true);
    engine().SetRenderAudio(true);
    // The disc's navigation is tried in the command-line tool first: a disc that makes the
    // libraries fall over takes the child, not the window.
    engine().SetNavigationProbe(
        (QCoreApplication::applicationDirPath() + QStringLiteral("/stillmark-snap")).toStdString());
    engine().Connect();
    QApplication::restoreOverrideCursor();
    if (engine().DiscOpened() == stillmark::media::DiscStatus::Damaged) {
        setStatus([this] { return message("The disc's navigation data is damaged; it cannot be played."); });
    } else if (engine().DiscOpened() == stillmark::media::DiscStatus::NotFound) {
        const QString where = QString::fromStdString(engine().ResolvedInputPath());
        setStatus([this, where] {
            return message("No DVD-Video was found at") + QLatin1Char(' ')
                + (where.isEmpty() ? message("the default drive") : where);
        });
    } else {
        setStatus({});
    }
}

void PlaybackController::setStatus(std::function<QString()> text)
{
    if (m_controls.showStatus)
        m_controls.showStatus(std::move(text));
    else
        m_controls.status->setText(text ? text() : QString());
}

void PlaybackController::play()
{
    ImageView *view = m_controls.view;
    {
        QImage &picture = view->picture();
        QPainter painter(&picture);
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(m_controls.window->palette().color(QPalette::Window));
        const int w = picture.width();
        const int h = picture.height();
        painter.drawPolygon(QPolygon({ QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h) }));
    }
    view->viewport()->update();
    // A graph that found no disc looks again: one may have been inserted since.
    if (!engine().GetGraphCreated() || engine().DiscOpened() != stillmark::media::DiscStatus::Opened)
        connectDisc();
    // The cleared picture lies under the video: a frame that stays (paused, held at speed 0)
    // must be seen again, not the blank.
    m_engineView->showCurrentAgain();

    m_state.CurrentTitle = -1;
    m_state.CurrentChapter = -1;
    m_state.FramePicked = false;
    updatePositionDisplay();
    m_state.TitleSeconds = engineSeconds(engine(), "TotalTitleTime").value_or(0);
    int width = 0;
    int height = 0;
    engine().GetVideoRenderNativeSize(width, height);
    view->resizeCanvas(width, height);
    m_nativeSize = QSize(width, height);
    // Another disc may have another shape, whatever its title numbers.
    m_shapeKnown = false;
    m_state.PositionSeconds = 0;
    if (engine().DiscOpened() != stillmark::media::DiscStatus::Opened) {
        // Nothing can play: the buttons keep the look of a player that is not playing.
        m_state.PlaybackStarted = false;
        syncLook();
        return;
    }
    m_state.PlaybackStarted = true;
    m_controls.zoom->setValue(100);
    view->setZoom(100);
    engine().Run();
    applySpeed();
    m_positionTimer->start();
    syncLook();
    m_state.PauseAfterSeek = false;
}

void PlaybackController::stop()
{
    engine().Stop();
    engine().Disconnect();
    m_controls.view->setVideoFrame(QImage());
    m_controls.view->viewport()->update();
    m_state.PositionSeconds = 0;
    syncLook();
    m_positionTimer->stop();
}

void PlaybackController::drainEvents()
{
    int event = 0;
    while (engine().GetGraphCreated() && engine().GetEventCode(event)) {
        if (event == stillmark::media::EventEndOfDisc) {
            stop();
        } else if (event == stillmark::media::EventScrambled) {
            // Nothing of such a disc can be shown; the user learns why and what to install.
            stop();
            setStatus([this] {
                return message("This DVD is encrypted and the decryption library is not installed. Install the "
                               "package %1 and play the disc again.")
                    .arg(QLatin1String(stillmark::media::DecryptionPackage));
            });
        } else if (event == stillmark::media::EventDamaged) {
            // The title was refused; what plays goes on.
            const int title = engine().DamagedTitle();
            setStatus(
                [this, title] { return message("The disc's navigation data is damaged in title %1.").arg(title); });
        }
    }
}

void PlaybackController::updatePositionDisplay()
{
    const QString time = QString::fromStdString(engine().DVDGetProperty("Time", ""));
    // Without DVD information there is no time: nothing to show, and nothing is wrong.
    if (time.isEmpty())
        return;
    m_controls.window->setWindowTitle(captionText(m_controls.title(), time));
    m_state.PositionSeconds = ParseTimeText(time).value_or(m_state.PositionSeconds);
    moveMarker();
}

void PlaybackController::poll()
{
    // A held first frame brings no new picture; the poll still sees where backwards play ended.
    endBackwardsAtStart();
    if (m_state.TitleSeconds != 0)
        updatePositionDisplay();

    const int title = engineInteger(engine().DVDGetProperty("Title", ""), -1);
    if (title != m_state.CurrentTitle) {
        QComboBox *box = m_controls.boxTitle;
        box->clear();
        const int titles = engineInteger(engine().DVDGetProperty("NumOfTitles", ""), 0);
        for (int i = 1; i <= titles; ++i)
            box->addItem(QString::number(i));
        m_state.CurrentTitle = engineInteger(engine().DVDGetProperty("Title", ""), -1);
        box->setCurrentIndex(
            m_state.CurrentTitle >= 1 && m_state.CurrentTitle <= titles ? m_state.CurrentTitle - 1 : -1);
        m_state.CurrentChapter = -1;
        if (const auto length = engineSeconds(engine(), "TotalTitleTime"))
            m_state.TitleSeconds = *length;
        drawRuler();
        applySpeed();
    }

    const int chapter = engineInteger(engine().DVDGetProperty("Chapter", ""), -1);
    if (chapter != m_state.CurrentChapter) {
        QComboBox *box = m_controls.boxChapter;
        box->clear();
        const int chapters
            = engineInteger(engine().DVDGetProperty("NumOfChapters", std::to_string(m_state.CurrentTitle)), 0);
        for (int i = 1; i <= chapters; ++i)
            box->addItem(QString::number(i));
        m_state.CurrentChapter = engineInteger(engine().DVDGetProperty("Chapter", ""), -1);
        box->setCurrentIndex(
            m_state.CurrentChapter >= 1 && m_state.CurrentChapter <= chapters ? m_state.CurrentChapter - 1 : -1);
    }
}

void PlaybackController::seekToPosition()
{
    if (!engine().GetGraphCreated())
        return;
    const TimeCode code = splitTimeCode(m_state.PositionSeconds);
    engine().DVDPlayAt(m_state.CurrentTitle, code.hours, code.minutes, code.seconds, 0);
    // A paused player shows the new place at once and stays paused; the timer's pause then
    // finds it paused already.
    if (engine().State() == GraphState::Paused) {
        m_state.PauseAfterSeek = true;
        m_pauseTimer->start();
    }
    applySpeed();
    updatePositionDisplay();
}

void PlaybackController::pauseAfterSeekTick()
{
    if (!m_state.PauseAfterSeek)
        return;
    engine().Pause();
    m_pauseTimer->stop();
    syncLook();
}

void PlaybackController::seekAtRuler(int x, int y)
{
    const auto target = m_controls.ruler->positionAtClick(x, y, windowWidth(), m_state.TitleSeconds);
    if (!target)
        return;
    m_state.PositionSeconds = *target;
    seekToPosition();
}

void PlaybackController::stepArrow(bool forward)
{
    const int step = arrowKeyStep(rulerLabelStep());
    m_state.PositionSeconds = arrowKeyTarget(m_state.PositionSeconds, m_state.TitleSeconds, step, forward);
    seekToPosition();
}

void PlaybackController::stepFrame(int delta)
{
    if (!m_state.PlaybackStarted || !engine().GetGraphCreated())
        return;
    if (engine().State() == GraphState::Running)
        pause();
    m_state.PauseAfterSeek = false;
    // Refused in a menu and at the title's ends: the picture simply stays.
    engine().DVDStepFrame(delta);
    syncLook();
}

void PlaybackController::playAtTypedTime(const TimeCode &typed)
{
    const auto code = normalizedTimeCode(typed);
    updatePositionDisplay();
    // A time that cannot be a position in a title is refused, as the engine refuses one the
    // title lacks.
    if (code)
        engine().DVDPlayAt(m_state.CurrentTitle, code->hours, code->minutes, code->seconds, code->frames);
    applySpeed();
}

void PlaybackController::drawRuler()
{
    m_controls.ruler->DrawRuler(windowWidth(), m_state.TitleSeconds, m_state.PositionSeconds);
}

void PlaybackController::moveMarker()
{
    m_controls.ruler->MoveMarker(windowWidth(), m_state.TitleSeconds, m_state.PositionSeconds);
}

int PlaybackController::rulerLabelStep() const
{
    return m_controls.ruler->RulerLabelStep(m_state.TitleSeconds);
}

void PlaybackController::chooseTitle(int index)
{
    const int title = index + 1;
    if (title != m_state.CurrentTitle) {
        m_state.CurrentTitle = title;
        // The new title's chapters must be listed even when its chapter number matches the
        // old one, so the next poll refills the chapter list.
        m_state.CurrentChapter = -1;
        engine().DVDPlayAt(title, 1);
        applySpeed();
        const auto length = engineSeconds(engine(), "TotalTitleTime");
        // Without a graph there is no length to show; the title number is all that changes.
        if (!length)
            return;
        m_state.TitleSeconds = *length;
        drawRuler();
    }
    m_controls.view->setFocus();
}

void PlaybackController::chooseChapter(int index)
{
    m_state.CurrentChapter = index + 1;
    engine().DVDPlayAt(m_state.CurrentTitle, m_state.CurrentChapter);
    applySpeed();
    m_controls.view->setFocus();
}

void PlaybackController::chooseMenu(int index)
{
    if (index >= 0 && index <= static_cast<int>(DVDMenu::Chapter))
        engine().DVDShowMenu(static_cast<DVDMenu>(index));
    m_controls.view->setFocus();
}

void PlaybackController::applySpeed()
{
    auto v = static_cast<float>(m_controls.speedEdit->value());
    bool forward = true;
    if (v < 0) {
        forward = false;
        v = -v;
    }
    if (m_state.FrameSearchActive)
        engine().DVDPlayAdvanced(m_state.SearchForward, 0.1);
    else
        engine().DVDPlayAdvanced(forward, v * 0.01);
}

void PlaybackController::chooseSpeedEntry()
{
    static const struct
    {
        const char *text;
        int value;
    } entries[] = { { "100%", 100 }, { "x 2", 200 }, { "x 4", 400 }, { "x 8", 800 }, { "x 16", 1600 }, { "/ 2", 50 },
        { "/ 4", 25 }, { "/ 10", 10 } };
    const QString shown = m_controls.comboSpeed->currentText();
    for (const auto &entry : entries) {
        if (shown == QLatin1String(entry.text)) {
            const QSignalBlocker block(m_controls.speedEdit);
            m_controls.speedEdit->setValue(entry.value);
            applySpeed();
            return;
        }
    }
}

void PlaybackController::hover(int x, int y)
{
    // The engine wants video pixels; the view knows its zoom and scroll.
    const QPointF video = m_controls.view->mapToImage(QPointF(x, y));
    engine().DVDSelectAt(static_cast<int>(std::floor(video.x())), static_cast<int>(std::floor(video.y())));
}

void PlaybackController::press()
{
    engine().DVDActivateButton();
}

QImage PlaybackController::grabFrame()
{
    m_engineView->syncNow();
    stillmark::media::VideoFrame sample;
    engine().GetSample(sample, false);
    if (sample.isEmpty())
        return QImage();
    m_lastGrabPlace = { sample.title, sample.frameIndex, sample.framesPerSecond };
    const QImage frame(sample.pixels.data(), sample.width, sample.height, sample.stride, QImage::Format_RGB32);
    return frame.copy();
}

bool PlaybackController::stepExactly(int delta)
{
    return engine().GetGraphCreated() && engine().State() == GraphState::Paused && engine().DVDStepFrame(delta);
}

bool PlaybackController::stepInProgress() const
{
    return engine().SeekInProgress();
}

bool PlaybackController::holdFrame(int title, int64_t frameIndex)
{
    if (!engine().GetGraphCreated() || title < 1 || frameIndex < 0)
        return false;
    const auto current = engine().CurrentFrame();
    const bool there = current && current->title == title && current->frameIndex == frameIndex;
    if (!there || engine().SeekInProgress()) {
        const auto info = engine().GetDiscInfo();
        if (!info || size_t(title) > info->titles.size())
            return false;
        const int fps = std::max(1, info->titles[size_t(title - 1)].framesPerSecond);
        const int64_t seconds = frameIndex / fps;
        if (!engine().DVDPlayAt(
                title, int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60), int(frameIndex % fps)))
            return false;
        // The caption, the ruler and the next step must start from the held frame, so it is
        // waited for; an exact seek takes milliseconds, a damaged disc may take longer.
        engine().WaitForSeek(std::chrono::seconds(3));
    }
    m_engineView->syncNow();
    updatePositionDisplay();
    syncLook();
    return true;
}

std::optional<FramePosition> PlaybackController::framePosition() const
{
    if (!engine().GetGraphCreated())
        return std::nullopt;
    const auto shown = engine().CurrentFrame();
    if (!shown)
        return std::nullopt;
    FramePosition position;
    position.title = shown->title;
    position.frame = shown->frameIndex;
    position.framesPerSecond = shown->framesPerSecond;
    if (shown->title >= 1) {
        position.chapter = engineInteger(engine().DVDGetProperty("Chapter", ""), 0);
        if (const auto info = engine().GetDiscInfo(); info && size_t(shown->title) <= info->titles.size())
            position.titleFrames = info->titles[size_t(shown->title - 1)].lengthFrames;
    }
    return position;
}
