#include "formstillmark.h"

#include <cmath>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "application.h"
#include "capture.h"
#include "formabout.h"
#include "formhelp.h"
#include "formrecom.h"
#include "imageformats.h"
#include "savedialog.h"
#include "glyphs.h"
#include "mediaengine.h"
#include "opticaldrives.h"
#include "playback/engineview.h"
#include "playback/formsetposition.h"
#include "playback/qtaudiosink.h"
#include "playback/timetext.h"
#include "qtreflection.h"
#include "stillmark_version.h"
#include "ui_formstillmark.h"

using stillmark::media::GraphState;
using stillmark::media::MediaEngine;

namespace
{
constexpr int ClientWidth = 1182;
constexpr int ClientHeight = 614;

// Numbers the engine reports as text; anything that is not an integer reads as `fallback`.
int engineInteger(const std::string &text, int fallback)
{
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QFont arialPixels(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}
}

TForm_Stillmark::TForm_Stillmark(SettingsStore store, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::TForm_Stillmark>())
    , m_store(std::move(store))
{
    m_ui->setupUi(this);
    setFont(arialPixels(14));
    m_ui->StatusBar1->setFont(arialPixels(14));
    QPalette statusPalette = m_ui->StatusBar1->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::blue);
    m_ui->StatusBar1->setPalette(statusPalette);
    m_ui->ButtonLang->setVisible(false);

    m_ui->ButtonDVD->setIcon(Glyphs::disc());
    m_ui->ButtonSnapshot->setIcon(Glyphs::snapshot());
    m_ui->OptionsButton->setIcon(Glyphs::options());
    m_ui->ButtonFit->setIcon(Glyphs::fit());
    m_ui->ImageEnView1->setBackgroundColor(palette().color(QPalette::Window));
    // Speed buttons never take the focus, so the space bar reaches the window's hot key only.
    for (QToolButton *button : m_ui->v->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(500);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(500);
    m_popupMenuDisc = new QMenu(this);
    m_popupMenuDisc->setObjectName(QStringLiteral("PopupMenuDisc"));
    m_threadTimer3 = new QTimer(this);
    m_threadTimer3->setObjectName(QStringLiteral("ThreadTimer3"));
    m_threadTimer3->setInterval(1000);
    m_threadTimer3->setTimerType(Qt::PreciseTimer);
    m_engineView = new EngineView(this);
    // Without a sound device the sink refuses to open and the engine plays silently.
    engine().SetAudioSink(std::make_shared<QtAudioSink>());
    m_saveDialog = new SaveImageDialog(this);

    VersionText = QStringLiteral(STILLMARK_VERSION_TEXT);
    Application::setTitle(QStringLiteral("Stillmark ") + VersionText);
    PlaybackStarted = false;
    TitleSeconds = 1;
    Settings = m_store.load();
    DefaultOutputFolder = m_store.defaultOutputFolder();
    Links = m_store.loadLinks();
    BuildLanguageMenu();
    DiscPath.clear();
    FramePicked = false;
    BuildDiscMenu();
    setWindowTitle(Application::title());

    connect(m_ui->TrackBarZoom, &QSpinBox::valueChanged, this, &TForm_Stillmark::TrackBarZoomChange);
    connect(m_ui->ButtonFit, &QToolButton::clicked, this, &TForm_Stillmark::Fit1Click);
    connect(m_ui->Fit1, &QAction::triggered, this, &TForm_Stillmark::Fit1Click);
    connect(m_ui->ImageEnView1, &ImageView::viewChanged, this, &TForm_Stillmark::ImageEnView1ViewChange);
    connect(m_ui->ImageEnView1, &ImageView::mouseEntered, this, &TForm_Stillmark::ImageEnView1MouseEnter);
    connect(m_ui->ImageEnView1, &ImageView::specialKey, this, &TForm_Stillmark::ImageEnView1SpecialKey);
    connect(m_engineView, &EngineView::frameShown, this, &TForm_Stillmark::showFrame);
    connect(m_engineView, &EngineView::graphEvent, this, &TForm_Stillmark::ImageEnView1DShowEvent);
    connect(m_ui->ButtonDVD, &QToolButton::clicked, this, &TForm_Stillmark::ButtonDVDClick);
    connect(m_ui->ButtonPlayPause, &QToolButton::clicked, this, &TForm_Stillmark::ButtonPlayPauseClick);
    connect(m_ui->PlayPause1, &QAction::triggered, this, &TForm_Stillmark::ButtonPlayPauseClick);
    connect(m_ui->Stop1, &QAction::triggered, this, &TForm_Stillmark::Stop1Click);
    connect(m_timer1, &QTimer::timeout, this, &TForm_Stillmark::Timer1Timer);
    connect(m_threadTimer3, &QTimer::timeout, this, &TForm_Stillmark::ThreadTimer3Timer);
    connect(m_ui->PaintBox1, &RulerWidget::mouseReleased, this, &TForm_Stillmark::PaintBox1MouseUp);
    connect(m_ui->BoxTitle, &QComboBox::activated, this, &TForm_Stillmark::BoxTitleChange);
    connect(m_ui->BoxChapter, &QComboBox::activated, this, &TForm_Stillmark::BoxChapterChange);
    connect(m_ui->BoxMenu, &QComboBox::activated, this, &TForm_Stillmark::BoxMenuChange);
    connect(m_ui->SpeedEdit, &QSpinBox::valueChanged, this, &TForm_Stillmark::SpeedEditChange);
    connect(m_ui->ComboBoxSpeed, &QComboBox::activated, this, &TForm_Stillmark::ComboBoxSpeedChange);
    connect(m_ui->ImageEnView1, &ImageView::mouseMoved, this, &TForm_Stillmark::ImageEnView1MouseMove);
    connect(m_ui->ImageEnView1, &ImageView::mousePressed, this, &TForm_Stillmark::ImageEnView1MouseDown);
    connect(m_ui->SetPosition1, &QAction::triggered, this, &TForm_Stillmark::SetPosition1Click);
    connect(m_ui->Help2, &QAction::triggered, this, &TForm_Stillmark::Help2Click);
    connect(m_ui->About, &QAction::triggered, this, &TForm_Stillmark::AboutClick);
    connect(m_ui->Recommendations1, &QAction::triggered, this, &TForm_Stillmark::Recommendations1Click);
    connect(m_ui->Getsnapshotfrom1, &QAction::triggered, this, &TForm_Stillmark::Getsnapshotfrom1Click);
    connect(m_ui->ButtonSnapshot, &QToolButton::clicked, this, &TForm_Stillmark::ButtonSnapshotClick);
    connect(m_timer2, &QTimer::timeout, this, &TForm_Stillmark::Timer2Timer);
    connect(m_ui->OpenOutputfolder1, &QAction::triggered, this, &TForm_Stillmark::OpenOutputfolder1Click);
    // The window sees keys before its controls do.
    QCoreApplication::instance()->installEventFilter(this);

    // The window is laid out for a client area of 1182 x 614 below the menu bar, centred.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - rect().center());
    }

    FormCreate();
}

TForm_Stillmark::~TForm_Stillmark()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

MediaEngine &TForm_Stillmark::engine() const
{
    return m_engineView->engine();
}

QString TForm_Stillmark::TranslateMessage(const QString &text) const
{
    return LangChanger1.TranslateMessage(text);
}

QString TForm_Stillmark::languageFilePath() const
{
    return programFolder() + Settings.Language + QStringLiteral(".lng");
}

void TForm_Stillmark::prepareDialog(QWidget *dialog)
{
    LangChanger1.SetLangFile(languageFilePath());
    LangChanger1.TranslateForm(stillmark::i18n::reflectWindow(dialog));
}

void TForm_Stillmark::Help2Click()
{
    TFormHelp dialog(Settings.Language, Links, this);
    prepareDialog(&dialog);
    dialog.exec();
}

void TForm_Stillmark::AboutClick()
{
    TFormAbout dialog(VersionText, Links, this);
    prepareDialog(&dialog);
    dialog.exec();
}

void TForm_Stillmark::Recommendations1Click()
{
    TFormRecom dialog(Links, this);
    prepareDialog(&dialog);
    dialog.exec();
}

void TForm_Stillmark::Getsnapshotfrom1Click()
{
    desktopUrlOpener()(howToUrl(Links, Settings.Language));
}

void TForm_Stillmark::BuildLanguageMenu()
{
    const QStringList files = QDir(programFolder()).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        const QString name = file.left(file.lastIndexOf(QLatin1Char('.')));
        auto *item = new QAction(m_ui->Language1);
        stillmark::i18n::markRuntime(item);
        item->setText(name == Settings.Language ? QStringLiteral("+ ") + name : name);
        // The hint is the item's lasting record of its language.
        item->setStatusTip(name);
        item->setCheckable(true);
        const QPixmap flag = Glyphs::flag(name);
        if (!flag.isNull())
            item->setIcon(QIcon(flag));
        connect(item, &QAction::triggered, this, [this, item] { LanguageClick(item); });
        m_ui->Language1->addAction(item);
    }
}

void TForm_Stillmark::LanguageClick(QAction *item)
{
    QString name = item->text();
    name.remove(QStringLiteral("+ "));
    name.remove(QLatin1Char('&'));
    Settings.Language = name;
    LangChanger1.SetLangFile(languageFilePath());
    LangChanger1.TranslateForm(stillmark::i18n::reflectWindow(this));
    for (QAction *other : m_ui->Language1->actions()) {
        const QString hint = other->statusTip();
        other->setText(hint == name ? QStringLiteral("+ ") + hint : hint);
    }
    FormShow();
}

QString TForm_Stillmark::programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void TForm_Stillmark::FormCreate()
{
    LangChanger1.SetWindowLister(stillmark::i18n::openWindows);
    LangChanger1.SetLangFile(languageFilePath());
    LangChanger1.TranslateForm(stillmark::i18n::reflectWindow(this));
}

void TForm_Stillmark::FormShow()
{
    if (Settings.FirstStart) {
        // Once the window is on screen, so the dialog has its owner visible behind it.
        Settings.FirstStart = false;
        QTimer::singleShot(0, this, &TForm_Stillmark::Recommendations1Click);
    }
    m_ui->ImageEnView1->blank();
    m_ui->ImageEnView1->setFocus();
    DrawRuler();
    setPlayButtonLook(false);
    m_ui->JvSpeedButtonLeft->setEnabled(false);
    m_ui->JvSpeedButtonRight->setEnabled(false);
}

void TForm_Stillmark::setPlayButtonLook(bool playing)
{
    m_ui->ButtonPlayPause->setIcon(playing ? Glyphs::pause() : Glyphs::play());
    m_ui->ButtonPlayPause->setProperty("Tag", playing ? 1 : 0);
    m_ui->ButtonPlayPause->setText(TranslateMessage(playing ? QStringLiteral("Pause") : QStringLiteral("Play")));
}

void TForm_Stillmark::showStatus(const QString &text)
{
    m_ui->StatusBar1->setText(text);
}

void TForm_Stillmark::showFrame(const QImage &frame)
{
    // The picture takes the video's size as soon as the first frame tells it.
    if (frame.size() != m_ui->ImageEnView1->picture().size())
        m_ui->ImageEnView1->resizeCanvas(frame.width(), frame.height());
    m_ui->ImageEnView1->setVideoFrame(frame);
}

void TForm_Stillmark::BuildDiscMenu()
{
    m_popupMenuDisc->clear();
    for (const auto &drive : stillmark::media::ListOpticalDrives()) {
        const QString root = QString::fromStdString(drive.root());
        QAction *item = m_popupMenuDisc->addAction(root + QStringLiteral(" - ") + QString::fromStdString(drive.label));
        // The root travels as data: accelerator marks in the caption cannot corrupt it.
        item->setData(root);
        item->setProperty("stillmarkRuntime", true);
        connect(item, &QAction::triggered, this, [this, item] { PopupMenuDiscNewItemAction(item); });
    }
    QAction *open = m_popupMenuDisc->addAction(TranslateMessage(QStringLiteral("Open ...")));
    open->setProperty("stillmarkRuntime", true);
    connect(open, &QAction::triggered, this, &TForm_Stillmark::OpenDiscDialog);
}

void TForm_Stillmark::ButtonDVDClick()
{
    const QPoint below(m_ui->v->x() + m_ui->ButtonDVD->x(), m_ui->v->y() + m_ui->ButtonDVD->y() + m_ui->ButtonDVD->height());
    m_popupMenuDisc->popup(centralWidget()->mapToGlobal(below));
}

void TForm_Stillmark::OpenDiscDialog()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, TranslateMessage(QStringLiteral("Open a DVD-Video folder or disc image")), DiscPath,
        TranslateMessage(QStringLiteral("DVD-Video")) + QStringLiteral(" (VIDEO_TS.IFO video_ts.ifo *.iso *.ISO *.img);;")
            + TranslateMessage(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // Choosing the disc's VIDEO_TS.IFO means its folder.
    OpenDisc(info.suffix().compare(QLatin1String("ifo"), Qt::CaseInsensitive) == 0 ? info.absolutePath() : chosen);
}

void TForm_Stillmark::PopupMenuDiscNewItemAction(QAction *item)
{
    OpenDisc(item->data().toString());
}

void TForm_Stillmark::OpenDisc(const QString &path)
{
    DiscPath = path.trimmed();
    if (QFileInfo(DiscPath).isDir()) {
        const QString videoTs = withTrailingSeparator(DiscPath) + QStringLiteral("VIDEO_TS");
        if (QFileInfo(videoTs).isDir())
            DiscPath = videoTs;
    }
    engine().Stop();
    setPlayButtonLook(false);
    if (engine().GetGraphCreated())
        engine().Disconnect();
    m_ui->ImageEnView1->setVideoFrame(QImage());
    m_ui->ImageEnView1->viewport()->update();
    PositionSeconds = 0;
    Timer1()->stop();
    ButtonPlayPauseClick();
}

void TForm_Stillmark::ButtonPlayPauseClick()
{
    if (m_ui->ButtonPlayPause->property("Tag").toInt() != 0) {
        engine().Pause();
        setPlayButtonLook(false);
        m_ui->JvSpeedButtonLeft->setEnabled(true);
        m_ui->JvSpeedButtonRight->setEnabled(true);
        PauseAfterSeek = false;
        return;
    }

    ImageView *view = m_ui->ImageEnView1;
    {
        QImage &picture = view->picture();
        QPainter painter(&picture);
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(palette().color(QPalette::Window));
        const int w = picture.width();
        const int h = picture.height();
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)}));
    }
    view->viewport()->update();

    if (!engine().GetGraphCreated()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        engine().SetDVDInputPath(DiscPath.isEmpty() ? std::string("Default") : DiscPath.toStdString());
        engine().SetRenderVideo(true);
        engine().SetRenderAudio(true);
        engine().Connect();
        QApplication::restoreOverrideCursor();
        if (engine().DiscOpened() == stillmark::media::DiscStatus::NotFound) {
            const QString where = QString::fromStdString(engine().ResolvedInputPath());
            showStatus(TranslateMessage(QStringLiteral("No DVD-Video was found at")) + QLatin1Char(' ')
                       + (where.isEmpty() ? TranslateMessage(QStringLiteral("the default drive")) : where));
        } else {
            showStatus(QString());
        }
    }

    CurrentTitle = -1;
    CurrentChapter = -1;
    FramePicked = false;
    UpdatePositionDisplay();
    TitleSeconds = ParseTimeText(QString::fromStdString(engine().DVDGetProperty("TotalTitleTime", ""))).value_or(0);

    int width = 0;
    int height = 0;
    engine().GetVideoRenderNativeSize(width, height);
    view->resizeCanvas(width, height);

    PositionSeconds = 0;
    PlaybackStarted = true;
    m_ui->TrackBarZoom->setValue(100);
    view->setZoom(100);
    engine().Run();
    SpeedEditChange();
    Timer1()->start();
    setPlayButtonLook(true);
    m_ui->JvSpeedButtonLeft->setEnabled(false);
    m_ui->JvSpeedButtonRight->setEnabled(false);
    PauseAfterSeek = false;
}

void TForm_Stillmark::Stop1Click()
{
    engine().Stop();
    engine().Disconnect();
    m_ui->ImageEnView1->setVideoFrame(QImage());
    m_ui->ImageEnView1->viewport()->update();
    PositionSeconds = 0;
    setPlayButtonLook(false);
    Timer1()->stop();
}

void TForm_Stillmark::ImageEnView1DShowEvent()
{
    int event = 0;
    while (engine().GetGraphCreated() && engine().GetEventCode(event)) {
        if (event == stillmark::media::EventEndOfDisc)
            Stop1Click();
    }
}

void TForm_Stillmark::UpdatePositionDisplay()
{
    const QString time = QString::fromStdString(engine().DVDGetProperty("Time", ""));
    // Without DVD information there is no time: nothing to show, and nothing is wrong.
    if (time.isEmpty())
        return;
    setWindowTitle(captionText(Application::title(), time));
    PositionSeconds = ParseTimeText(time).value_or(PositionSeconds);
    MoveMarker();
}

void TForm_Stillmark::MoveMarker()
{
    m_ui->PaintBox1->MoveMarker(frameGeometry().width(), TitleSeconds, PositionSeconds);
}

void TForm_Stillmark::Timer1Timer()
{
    if (TitleSeconds != 0)
        UpdatePositionDisplay();

    const int title = engineInteger(engine().DVDGetProperty("Title", ""), -1);
    if (title != CurrentTitle) {
        m_ui->BoxTitle->clear();
        const int titles = engineInteger(engine().DVDGetProperty("NumOfTitles", ""), 0);
        for (int i = 1; i <= titles; ++i)
            m_ui->BoxTitle->addItem(QString::number(i));
        CurrentTitle = engineInteger(engine().DVDGetProperty("Title", ""), -1);
        m_ui->BoxTitle->setCurrentIndex(CurrentTitle >= 1 && CurrentTitle <= titles ? CurrentTitle - 1 : -1);
        CurrentChapter = -1;
        const auto length = ParseTimeText(QString::fromStdString(engine().DVDGetProperty("TotalTitleTime", "")));
        if (length)
            TitleSeconds = *length;
        DrawRuler();
        SpeedEditChange();
    }

    const int chapter = engineInteger(engine().DVDGetProperty("Chapter", ""), -1);
    if (chapter != CurrentChapter) {
        m_ui->BoxChapter->clear();
        const int chapters = engineInteger(engine().DVDGetProperty("NumOfChapters", std::to_string(CurrentTitle)), 0);
        for (int i = 1; i <= chapters; ++i)
            m_ui->BoxChapter->addItem(QString::number(i));
        CurrentChapter = engineInteger(engine().DVDGetProperty("Chapter", ""), -1);
        m_ui->BoxChapter->setCurrentIndex(CurrentChapter >= 1 && CurrentChapter <= chapters ? CurrentChapter - 1 : -1);
    }
}

void TForm_Stillmark::SeekToPosition()
{
    if (!engine().GetGraphCreated())
        return;
    const TimeCode code = splitTimeCode(PositionSeconds);
    engine().DVDPlayAt(CurrentTitle, code.hours, code.minutes, code.seconds, 0);
    if (engine().State() == GraphState::Paused) {
        engine().Run();
        PauseAfterSeek = true;
        ThreadTimer3()->start();
    }
    SpeedEditChange();
    UpdatePositionDisplay();
}

void TForm_Stillmark::ThreadTimer3Timer()
{
    if (!PauseAfterSeek)
        return;
    engine().Pause();
    ThreadTimer3()->stop();
}

void TForm_Stillmark::PaintBox1MouseUp(int x, int y)
{
    const auto target = m_ui->PaintBox1->positionAtClick(x, y, frameGeometry().width(), TitleSeconds);
    if (!target)
        return;
    PositionSeconds = *target;
    SeekToPosition();
}

void TForm_Stillmark::BoxTitleChange(int index)
{
    const int title = index + 1;
    if (title != CurrentTitle) {
        CurrentTitle = title;
        // The new title's chapters must be listed even when its chapter number matches the
        // old one, so the next poll refills the chapter list.
        CurrentChapter = -1;
        engine().DVDPlayAt(title, 1);
        SpeedEditChange();
        const auto length = ParseTimeText(QString::fromStdString(engine().DVDGetProperty("TotalTitleTime", "")));
        // Without a graph there is no length to show; the title number is all that changes.
        if (!length)
            return;
        TitleSeconds = *length;
        DrawRuler();
    }
    m_ui->ImageEnView1->setFocus();
}

void TForm_Stillmark::BoxChapterChange(int index)
{
    CurrentChapter = index + 1;
    engine().DVDPlayAt(CurrentTitle, CurrentChapter);
    SpeedEditChange();
    m_ui->ImageEnView1->setFocus();
}

void TForm_Stillmark::BoxMenuChange(int index)
{
    if (index >= 0 && index <= static_cast<int>(stillmark::media::DVDMenu::Chapter))
        engine().DVDShowMenu(static_cast<stillmark::media::DVDMenu>(index));
    m_ui->ImageEnView1->setFocus();
}

void TForm_Stillmark::SpeedEditChange()
{
    auto v = static_cast<float>(m_ui->SpeedEdit->value());
    bool forward = true;
    if (v < 0) {
        forward = false;
        v = -v;
    }
    if (FrameSearchActive)
        engine().DVDPlayAdvanced(SearchForward, 0.1);
    else
        engine().DVDPlayAdvanced(forward, v * 0.01);
}

void TForm_Stillmark::ComboBoxSpeedChange()
{
    static const struct
    {
        const char *text;
        int value;
    } entries[] = {{"100%", 100}, {"x 2", 200}, {"x 4", 400}, {"x 8", 800},
                   {"x 16", 1600}, {"/ 2", 50}, {"/ 4", 25}, {"/ 10", 10}};
    const QString shown = m_ui->ComboBoxSpeed->currentText();
    for (const auto &entry : entries) {
        if (shown == QLatin1String(entry.text)) {
            const QSignalBlocker block(m_ui->SpeedEdit);
            m_ui->SpeedEdit->setValue(entry.value);
            SpeedEditChange();
            return;
        }
    }
}

void TForm_Stillmark::ImageEnView1MouseMove(int x, int y)
{
    // The engine wants video pixels; the view knows its zoom and scroll.
    const QPointF video = m_ui->ImageEnView1->mapToImage(QPointF(x, y));
    engine().DVDSelectAt(static_cast<int>(std::floor(video.x())), static_cast<int>(std::floor(video.y())));
}

void TForm_Stillmark::ImageEnView1MouseDown()
{
    engine().DVDActivateButton();
}

void TForm_Stillmark::SetPosition1Click()
{
    TFormSetPosition dialog(this);
    prepareDialog(&dialog);
    const TimeCode now = splitTimeCode(PositionSeconds);
    dialog.setTime(now.hours, now.minutes, now.seconds);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto code = normalizedTimeCode(dialog.values());
    UpdatePositionDisplay();
    // A time that cannot be a position in a title is refused, as the engine refuses one the
    // title lacks.
    if (code)
        engine().DVDPlayAt(CurrentTitle, code->hours, code->minutes, code->seconds, code->frames);
    SpeedEditChange();
}

void TForm_Stillmark::FormKeyDown(int key)
{
    if (key == Qt::Key_Space)
        ButtonPlayPauseClick();
    // The help text promises Enter for a snapshot.
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        ButtonSnapshotClick();
}

void TForm_Stillmark::CaptureFrame()
{
    ImageView *view = m_ui->ImageEnView1;
    QImage picture = view->picture();
    if (FramePicked) {
        FramePicked = false;
    } else {
        m_engineView->syncNow();
        stillmark::media::VideoFrame sample;
        engine().GetSample(sample, false);
        if (!sample.isEmpty()) {
            const QImage frame(sample.pixels.data(), sample.width, sample.height, sample.stride, QImage::Format_RGB32);
            QImage copy = frame.copy();
            // The grab comes back at the picture's present size, point-sampled.
            Snapshot::resample(copy, picture.width(), picture.height());
            picture = std::move(copy);
        }
    }
    Snapshot::applyGeometryAndFlips(picture, Settings.Geometry, Settings.FlipVert, Settings.FlipHor);
    view->setPicture(picture);
}

void TForm_Stillmark::ButtonSnapshotClick()
{
    CaptureFrame();
    Settings.Path = Snapshot::usableOutputFolder(Settings.Path, DefaultOutputFolder);

    QString fileName;
    if (Settings.SaveMode) {
        m_saveDialog->setFilterIndex(Settings.ExtenInd);
        m_saveDialog->setInitialDir(Settings.Path);
        m_saveDialog->setPreview(m_ui->ImageEnView1->picture());
        if (!m_saveDialog->execute())
            return;
        fileName = m_saveDialog->fileName();
        const QFileInfo chosen(fileName);
        Settings.Path = withTrailingSeparator(chosen.absolutePath());
        Settings.ExtenInd = m_saveDialog->filterIndex();
        Settings.Extension = chosen.suffix();
    } else {
        fileName = Snapshot::nextFreeName(Settings.Path, Settings.SaveName, Settings.Extension);
    }

    stillmark::writeImage(Snapshot::toRgbImage(m_ui->ImageEnView1->picture()), fileName.toStdString());

    showStatus(TranslateMessage(QStringLiteral("Screenshot is saved to")) + QLatin1Char(' ') + fileName);
    BlinkCount = 0;
    Timer2()->start();
}

void TForm_Stillmark::Timer2Timer()
{
    QLabel *status = m_ui->StatusBar1;
    QPalette colours = status->palette();
    const QColor face = palette().color(QPalette::Button);
    if (BlinkCount > 4) {
        Timer2()->stop();
        colours.setColor(QPalette::Window, face);
        status->setPalette(colours);
        return;
    }
    const bool isFace = colours.color(QPalette::Window) == face;
    colours.setColor(QPalette::Window, isFace ? palette().color(QPalette::Light) : face);
    status->setPalette(colours);
    ++BlinkCount;
    status->repaint();
}

void TForm_Stillmark::OpenOutputfolder1Click()
{
    if (QFileInfo(Settings.Path).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Settings.Path));
}

void TForm_Stillmark::ImageEnView1SpecialKey(int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return;
    const int step = arrowKeyStep(m_ui->PaintBox1->RulerLabelStep(TitleSeconds));
    PositionSeconds = arrowKeyTarget(PositionSeconds, TitleSeconds, step, key == Qt::Key_Right);
    SeekToPosition();
}

void TForm_Stillmark::DrawRuler()
{
    m_ui->PaintBox1->DrawRuler(frameGeometry().width(), TitleSeconds, PositionSeconds);
}

void TForm_Stillmark::FormResize()
{
    if (!PlaybackStarted)
        return;
    DrawRuler();
    TrackBarZoomChange();
}

void TForm_Stillmark::FormClose()
{
    if (engine().GetGraphCreated())
        engine().Disconnect();
    Timer1()->stop();
    PlaybackStarted = false;
    m_store.save(Settings);
}

void TForm_Stillmark::TrackBarZoomChange()
{
    const int value = m_ui->TrackBarZoom->value();
    if (value <= 0) {
        // A zoom of zero or less means nothing; show the real zoom again.
        ImageEnView1ViewChange();
        return;
    }
    m_ui->ImageEnView1->setZoom(value);
}

void TForm_Stillmark::Fit1Click()
{
    m_ui->ImageEnView1->fit();
    m_ui->TrackBarZoom->setValue(static_cast<int>(std::lround(m_ui->ImageEnView1->zoom())));
}

void TForm_Stillmark::ImageEnView1ViewChange()
{
    const int zoom = static_cast<int>(std::lround(m_ui->ImageEnView1->zoom()));
    if (m_ui->TrackBarZoom->value() != zoom)
        m_ui->TrackBarZoom->setValue(zoom);
}

void TForm_Stillmark::ImageEnView1MouseEnter()
{
    m_ui->ImageEnView1->setFocus();
}

void TForm_Stillmark::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm_Stillmark::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TForm_Stillmark::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the window sees keys of its own controls first, and lets them through.
    // A key travels up the parents when a control ignores it: only its first receiver counts.
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (event->type() == QEvent::KeyPress && watched == first && first->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            FormKeyDown(key->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Stillmark::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}
