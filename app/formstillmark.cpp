#include "formstillmark.h"

#include <cmath>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "application.h"
#include "capture.h"
#include "editor.h"
#include "encryption.h"
#include "errorreport.h"
#include "fonts.h"
#include "formabout.h"
#include "formhelp.h"
#include "formoptions.h"
#include "formrecom.h"
#include "glyphs.h"
#include "imageformats.h"
#include "mediaengine.h"
#include "opticaldrives.h"
#include "playback/discopendialog.h"
#include "playback/formsetposition.h"
#include "playback/timetext.h"
#include "readingdirection.h"
#include "savedialog.h"
#include "skin.h"
#include "snapshotsaver.h"
#include "stillmark_version.h"
#include "ui_formstillmark.h"

namespace
{
constexpr int ClientWidth = 1182;
constexpr int ClientHeight = 614;

}

TForm_Stillmark::TForm_Stillmark(SettingsStore store, QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::TForm_Stillmark>())
    , m_store(std::move(store))
{
    // Set before the controls exist, each takes it as it is made instead of all being
    // walked again afterwards.
    setFont(arialPixels(14));
    m_ui->setupUi(this);
    // The window's reading direction is the language file's BiDiMode alone; Qt's translation
    // turns only its own dialogs right to left.
    setLayoutDirection(Qt::LeftToRight);
    // Mirrored in a right-to-left window, "<<" would read ">>" and the two would swap meaning.
    for (QToolButton *search : { m_ui->JvSpeedButtonLeft, m_ui->JvSpeedButtonRight })
        keepLeftToRight(search);
    m_ui->StatusBar1->setFont(arialPixels(14));
    QPalette statusPalette = m_ui->StatusBar1->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::blue);
    m_ui->StatusBar1->setPalette(statusPalette);
    m_ui->ButtonLang->setVisible(false);

    m_ui->ButtonDVD->setIcon(Glyphs::disc());
    m_ui->ButtonSnapshot->setIcon(Glyphs::snapshot());
    m_ui->OptionsButton->setIcon(Glyphs::options());
    m_ui->ButtonFit->setIcon(Glyphs::fit());
    m_desktopFace = palette().color(QPalette::Button);
    m_ui->ImageEnView1->setBackgroundColor(m_desktopFace);
    SkinData1 = new SkinData(this);
    SkinData1->setObjectName(QStringLiteral("SkinData1"));
    connect(SkinData1, &SkinData::skinChanged, this, &TForm_Stillmark::SkinData1SkinChanged);
    // Speed buttons never take the focus, so the space bar reaches the window's hot key only.
    for (QToolButton *button : m_ui->v->findChildren<QToolButton *>())
        button->setFocusPolicy(Qt::NoFocus);

    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(500);
    m_popupMenuDisc = new QMenu(this);
    m_popupMenuDisc->setObjectName(QStringLiteral("PopupMenuDisc"));
    PlayerControls controls;
    controls.window = this;
    controls.playPause = m_ui->ButtonPlayPause;
    controls.searchLeft = m_ui->JvSpeedButtonLeft;
    controls.searchRight = m_ui->JvSpeedButtonRight;
    controls.boxTitle = m_ui->BoxTitle;
    controls.boxChapter = m_ui->BoxChapter;
    controls.comboSpeed = m_ui->ComboBoxSpeed;
    controls.speedEdit = m_ui->SpeedEdit;
    controls.zoom = m_ui->TrackBarZoom;
    controls.ruler = m_ui->PaintBox1;
    controls.view = m_ui->ImageEnView1;
    controls.status = m_ui->StatusBar1;
    controls.showStatus = [this](std::function<QString()> text) { showStatus(std::move(text)); };
    controls.title = &Application::title;
    m_player = new PlaybackController(
        *this, controls, [this](const QString &text) { return TranslateMessage(text); }, this);
    m_saver = std::make_unique<SnapshotSaver>(
        m_ui->ImageEnView1, [this] { return SaveDialog1(); }, [this] { return m_player->grabFrame(); });
    m_saver->setEditor([this](QImage &picture) {
        return stillmark::editing::editPicture(
            picture, m_ui->ImageEnView1->backgroundColor(),
            [this](const QString &text) { return TranslateMessage(text); },
            [this](QWidget *window) { prepareDialog(window); }, this);
    });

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
    connectRecentDiscsAndNames();
    setWindowTitle(Application::title());

    connect(m_ui->TrackBarZoom, &QSpinBox::valueChanged, this, &TForm_Stillmark::TrackBarZoomChange);
    connect(m_ui->ButtonFit, &QToolButton::clicked, this, &TForm_Stillmark::Fit1Click);
    connect(m_ui->Fit1, &QAction::triggered, this, &TForm_Stillmark::Fit1Click);
    connect(m_ui->ImageEnView1, &ImageView::viewChanged, this, &TForm_Stillmark::ImageEnView1ViewChange);
    connect(m_ui->ImageEnView1, &ImageView::mouseEntered, this, &TForm_Stillmark::ImageEnView1MouseEnter);
    connect(m_ui->ImageEnView1, &ImageView::specialKey, this, &TForm_Stillmark::ImageEnView1SpecialKey);
    connect(m_player, &PlaybackController::graphEvent, this, &TForm_Stillmark::ImageEnView1DShowEvent);
    connect(m_ui->ButtonDVD, &QToolButton::clicked, this, &TForm_Stillmark::ButtonDVDClick);
    connect(m_ui->ButtonPlayPause, &QToolButton::clicked, this, &TForm_Stillmark::ButtonPlayPauseClick);
    connect(m_ui->PlayPause1, &QAction::triggered, this, &TForm_Stillmark::ButtonPlayPauseClick);
    connect(m_ui->Stop1, &QAction::triggered, this, &TForm_Stillmark::Stop1Click);
    connect(Timer1(), &QTimer::timeout, this, &TForm_Stillmark::Timer1Timer);
    connect(ThreadTimer3(), &QTimer::timeout, this, &TForm_Stillmark::ThreadTimer3Timer);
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
    connect(m_ui->JvSpeedButtonLeft, &QToolButton::clicked, this, &TForm_Stillmark::JvSpeedButtonLeftClick);
    connect(m_ui->JvSpeedButtonRight, &QToolButton::clicked, this, &TForm_Stillmark::JvSpeedButtonRightClick);
    connect(m_ui->OptionsButton, &QToolButton::clicked, this, &TForm_Stillmark::OptionsButtonClick);
    connect(m_timer2, &QTimer::timeout, this, &TForm_Stillmark::Timer2Timer);
    connect(m_ui->OpenOutputfolder1, &QAction::triggered, this, &TForm_Stillmark::OpenOutputfolder1Click);
    connect(m_ui->ButtonLang, &QPushButton::clicked, this, &TForm_Stillmark::ButtonLangClick);
    connectViewActions();
    makeStreamMenus();
    makePositionField();
    setupScreenAndKeys();
    // Every picture while paused or stepping; while playing the 500 ms poll is enough, and the
    // UI thread is spared a lookup per frame.
    connect(m_player, &PlaybackController::frameShown, this, [this] {
        if (!m_player->running())
            UpdatePositionField();
    });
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
    // The desktop look comes back while every control still stands: the skin walks them.
    delete std::exchange(SkinData1, nullptr);
}

SaveImageDialog *TForm_Stillmark::SaveDialog1()
{
    if (!m_saveDialog)
        m_saveDialog = new SaveImageDialog([this](const QString &text) { return TranslateMessage(text); }, this);
    return m_saveDialog;
}

template<class Work> void TForm_Stillmark::reportFailure(const char *what, Work &&work)
{
    try {
        work();
    } catch (const std::exception &error) {
        ErrorReport::show(this, TranslateMessage(QString::fromUtf8(what)), error);
    }
}

void TForm_Stillmark::Help2Click()
{
    // The help text of some languages comes from a file beside the program, which may be gone.
    reportFailure("The help could not be shown.", [this] {
        TFormHelp dialog(Settings.Language, Links, this);
        prepareDialog(&dialog);
        dialog.exec();
    });
}

void TForm_Stillmark::AboutClick()
{
    TFormAbout dialog(VersionText, Links, this);
    prepareDialog(&dialog);
    dialog.exec();
}

void TForm_Stillmark::Recommendations1Click()
{
    TFormRecom dialog(Links, stillmark::media::decryptionLibraryPresent(), this);
    prepareDialog(&dialog);
    dialog.exec();
}

void TForm_Stillmark::Getsnapshotfrom1Click()
{
    desktopUrlOpener()(howToUrl(Links, Settings.Language));
}

void TForm_Stillmark::FormShow()
{
    if (Settings.FirstStart) {
        // Once the window is on screen, so the dialog has its owner visible behind it; a disc
        // from the command line waits for it, or it would play unseen behind the dialog.
        Settings.FirstStart = false;
        m_recommendationsPending = true;
        QTimer::singleShot(0, this, [this] {
            Recommendations1Click();
            m_recommendationsPending = false;
            openStartDisc();
        });
    }
    m_ui->ImageEnView1->blank();
    m_ui->ImageEnView1->setFocus();
    DrawRuler();
    applySkinChoice();
    m_player->syncLook();
}

void TForm_Stillmark::showStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_ui->StatusBar1->setText(m_statusText ? m_statusText() : QString());
}

void TForm_Stillmark::saveSettings()
{
    reportFailure("The options could not be saved.", [this] { m_store.save(Settings); });
}

void TForm_Stillmark::BuildDiscMenu()
{
    m_popupMenuDisc->clear();
    for (const auto &drive : stillmark::media::ListOpticalDrives()) {
        const QString root = QString::fromStdString(drive.root());
        QAction *item = m_popupMenuDisc->addAction(root + QStringLiteral(" - ") + QString::fromStdString(drive.label));
        // The device node travels as data: accelerator marks in the caption cannot corrupt it,
        // and the disc found there at the click decides where it is mounted.
        item->setData(QString::fromStdString(drive.device));
        item->setProperty("stillmarkRuntime", true);
        connect(item, &QAction::triggered, this, [this, item] { PopupMenuDiscNewItemAction(item); });
    }
    m_openDiscItem = m_popupMenuDisc->addAction(TranslateMessage(QStringLiteral("Open ...")));
    m_openDiscItem->setProperty("stillmarkRuntime", true);
    connect(m_openDiscItem, &QAction::triggered, this, &TForm_Stillmark::OpenDiscDialog);
}

void TForm_Stillmark::ButtonDVDClick()
{
    const QPoint below(
        m_ui->v->x() + m_ui->ButtonDVD->x(), m_ui->v->y() + m_ui->ButtonDVD->y() + m_ui->ButtonDVD->height());
    m_popupMenuDisc->popup(centralWidget()->mapToGlobal(below));
}

void TForm_Stillmark::OpenDiscDialog()
{
    DiscOpenDialog dialog(this, [this](const QString &text) { return TranslateMessage(text); });
    dialog.setStartFolder(DiscPath);
    if (dialog.exec() == QDialog::Accepted)
        OpenDisc(dialog.discPath());
}

void TForm_Stillmark::PopupMenuDiscNewItemAction(QAction *item)
{
    OpenDisc(QString::fromStdString(stillmark::media::CurrentDriveRoot(item->data().toString().toStdString())));
}

void TForm_Stillmark::OpenDisc(const QString &path)
{
    m_player->openDisc(path);
    rememberPlayedDisc();
    UpdateStreamMenus();
}

void TForm_Stillmark::OpenDiscAtStart(const QString &path)
{
    m_startDisc = path;
    if (!m_recommendationsPending)
        QTimer::singleShot(0, this, &TForm_Stillmark::openStartDisc);
}

void TForm_Stillmark::openStartDisc()
{
    if (m_startDisc.isEmpty() || m_recommendationsPending)
        return;
    OpenDisc(std::exchange(m_startDisc, QString()));
}

void TForm_Stillmark::ButtonPlayPauseClick()
{
    m_player->playPause();
    // A pause shows no new picture: the field names the frame it stopped on at once.
    UpdatePositionField();
}

void TForm_Stillmark::Stop1Click()
{
    m_player->stop();
}

void TForm_Stillmark::ImageEnView1DShowEvent()
{
    m_player->drainEvents();
}

void TForm_Stillmark::UpdatePositionDisplay()
{
    m_player->updatePositionDisplay();
}

void TForm_Stillmark::MoveMarker()
{
    m_player->moveMarker();
}

void TForm_Stillmark::Timer1Timer()
{
    m_player->poll();
    UpdatePositionField();
}

void TForm_Stillmark::SeekToPosition()
{
    m_player->seekToPosition();
}

void TForm_Stillmark::ThreadTimer3Timer()
{
    m_player->pauseAfterSeekTick();
}

void TForm_Stillmark::PaintBox1MouseUp(int x, int y)
{
    m_player->seekAtRuler(x, y);
}

void TForm_Stillmark::BoxTitleChange(int index)
{
    m_player->chooseTitle(index);
}

void TForm_Stillmark::BoxChapterChange(int index)
{
    m_player->chooseChapter(index);
}

void TForm_Stillmark::BoxMenuChange(int index)
{
    m_player->chooseMenu(index);
}

void TForm_Stillmark::SpeedEditChange()
{
    m_player->applySpeed();
}

void TForm_Stillmark::ComboBoxSpeedChange()
{
    m_player->chooseSpeedEntry();
}

void TForm_Stillmark::ImageEnView1MouseMove(int x, int y)
{
    m_player->hover(x, y);
}

void TForm_Stillmark::ImageEnView1MouseDown()
{
    m_player->press();
}

void TForm_Stillmark::SetPosition1Click()
{
    reportFailure("The position could not be set.", [this] {
        TFormSetPosition dialog(this);
        prepareDialog(&dialog);
        const TimeCode now = splitTimeCode(PositionSeconds);
        dialog.setTime(now.hours, now.minutes, now.seconds);
        if (dialog.exec() == QDialog::Accepted)
            m_player->playAtTypedTime(dialog.values());
    });
}

namespace
{
/// Controls where Enter confirms what was typed rather than taking a snapshot.
bool takesTypedText(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget);
}
}

void TForm_Stillmark::FormKeyDown(int key)
{
    if (key == Qt::Key_Space) {
        ButtonPlayPauseClick();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The help text promises Enter for a snapshot, except in a box being typed in.
        if (!takesTypedText(QApplication::focusWidget()))
            ButtonSnapshotClick();
    }
}

void TForm_Stillmark::OptionsButtonClick()
{
    {
        TFormOptions dialog(
            Settings, Settings.UseSkin, [this](const QString &text) { return TranslateMessage(text); }, this);
        prepareDialog(&dialog);
        // OK has stored the options itself; Cancel stored nothing.
        if (dialog.exec() == QDialog::Accepted)
            saveSettings();
    }
    applySkinChoice();
}

void TForm_Stillmark::applySkinChoice()
{
    SkinData1->setActive(Settings.UseSkin);
    if (Settings.UseSkin) {
        SkinData1->setOptions(0);
        SkinData1SkinChanged();
    }
}

void TForm_Stillmark::SkinData1SkinChanged()
{
    m_ui->ImageEnView1->blank();
    m_ui->ImageEnView1->setBackgroundColor(Settings.UseSkin ? SkinData1->buttonFace() : m_desktopFace);
    SkinData1->updateSkinControl(this);
}

void TForm_Stillmark::CaptureFrame()
{
    m_saver->capture(FramePicked, Settings);
}

void TForm_Stillmark::ButtonSnapshotClick()
{
    reportFailure("The snapshot could not be saved.", [this] {
        const SnapshotOutcome outcome = m_saver->takeSnapshot(FramePicked, Settings, DefaultOutputFolder);
        switch (outcome.result) {
        case SnapshotOutcome::Result::Saved:
            showStatus([this, name = outcome.fileName] {
                return TranslateMessage(QStringLiteral("Screenshot is saved to")) + QLatin1Char(' ') + name;
            });
            BlinkCount = 0;
            Timer2()->start();
            break;
        case SnapshotOutcome::Result::NoPicture:
            showStatus([this] {
                return TranslateMessage(QStringLiteral("There is no picture to save yet: play a disc first."));
            });
            break;
        case SnapshotOutcome::Result::Cancelled:
            break;
        }
    });
}

void TForm_Stillmark::Timer2Timer()
{
    QLabel *status = m_ui->StatusBar1;
    QPalette colours = status->palette();
    const QColor face = Settings.UseSkin ? SkinData1->buttonFace() : m_desktopFace;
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
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        m_player->stepArrow(key == Qt::Key_Right);
}

void TForm_Stillmark::DrawRuler()
{
    m_player->drawRuler();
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
    m_player->stop();
    PlaybackStarted = false;
    saveSettings();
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

namespace
{
/// The whole percent the zoom box shows for a zoom, rounded down: a zoom that Fit computed
/// must not grow when the box applies it back, or scroll bars would hide a few rows.
int zoomBoxValue(double zoom)
{
    return static_cast<int>(std::floor(zoom + 1e-9));
}
}

void TForm_Stillmark::Fit1Click()
{
    m_ui->ImageEnView1->fit();
    m_ui->TrackBarZoom->setValue(zoomBoxValue(m_ui->ImageEnView1->zoom()));
}

void TForm_Stillmark::ImageEnView1ViewChange()
{
    const int zoom = zoomBoxValue(m_ui->ImageEnView1->zoom());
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
    // Key preview: the window sees keys of its own controls first, and lets through those it
    // does not act on.
    // A key travels up the parents when a control ignores it: only its first receiver counts.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_ui->ImageEnView1->viewport()) {
        FullScreen1Click();
        return true;
    }
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (event->type() == QEvent::KeyPress && watched == first && first->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat()) {
            const bool ours = key->key() == Qt::Key_Space
                || ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !takesTypedText(first));
            FormKeyDown(key->key());
            // A key the window acted on goes no further: a handler that opened a modal dialog
            // leaves no focus widget behind, and the key travelling on to the window would be
            // taken for a second one.
            if (ours)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Stillmark::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        keepTransportLeftToRight();
}

void TForm_Stillmark::keepTransportLeftToRight()
{
    // Time runs left to right in every language: backwards stays left of Play, forwards right,
    // even where a right-to-left window mirrors the rest of the tool bar.
    QToolButton *left = m_ui->JvSpeedButtonLeft;
    QToolButton *right = m_ui->JvSpeedButtonRight;
    if (left->x() > right->x()) {
        const QRect leftPlace = left->geometry();
        left->setGeometry(right->geometry());
        right->setGeometry(leftPlace);
    }
}

void TForm_Stillmark::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}
