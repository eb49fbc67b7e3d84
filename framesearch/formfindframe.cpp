/*
 * Runs a search that steps a player frame by frame and collects each frame as a thumbnail with its
 * position and sharpness. Start arms the timer; a tick asks for a step, and the frame is grabbed
 * in land() either when the player reports it shown or at a later tick that finds the step over.
 * At most one step is outstanding, tracked by m_awaitingStep, and a tick that comes too early is
 * remembered in m_tickOwed. The search ends by count, at the title's limit, by Stop or on closing,
 * each time through the Stop handler, which releases the cursor and the player callback. The grid
 * and m_grabbed grow together, so one index serves both.
 */
#include "formfindframe.h"

#include <climits>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "fonts.h"
#include "framesearchplayer.h"
#include "frametime.h"
#include "glyphs.h"
#include "readingdirection.h"
#include "threadtimer.h"
#include "ui_formfindframe.h"

namespace
{
// The panel width that the recorded x positions belong to; placeControls() shifts by the
// difference from it.
constexpr int DesignedWidth = 1321;
const char *const AnchorProperty = "stillmarkRightAnchoredX";

}

TFormFindFrame::TFormFindFrame(
    FindFrameSettings &settings, bool &searchForward, FrameSearchPlayer &player, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormFindFrame)
    , m_settings(settings)
    , m_searchForward(searchForward)
    , m_player(player)
    , m_timer(new ThreadTimer(this))
{
    m_ui->setupUi(this);
    setFont(arialPixels(14));
    m_timer->setObjectName(QStringLiteral("JvThreadTimerFrame"));
    m_timer->setInterval(40);
    m_ui->JvSpeedButtonStart->setIcon(Glyphs::play());
    m_ui->JvSpeedButtonStop->setIcon(Glyphs::stop());
    m_ui->SpinEditFrames->setRange(INT_MIN, INT_MAX);
    m_ui->BitBtn2->setAutoDefault(false);
    // Recorded once, straight after setupUi() and before anything is moved. Later shifts start
    // from these values, so repeated resizing does not add up.
    for (QWidget *anchored :
        std::initializer_list<QWidget *> { m_ui->LabelFrameDir, m_ui->ComboBoxFrameDir, m_ui->LabelFramesPerSec,
            m_ui->EditFramesPerSec, m_ui->LabelWidth, m_ui->EditWidth, m_ui->LabelHeight, m_ui->EditHeight })
        anchored->setProperty(AnchorProperty, anchored->x());

    // The controls are filled before their signals are connected, so the change handlers do not
    // run. That is why the timer interval and the thumbnail size are also set directly below.
    m_ui->SpinEditFrames->setValue(m_settings.FramesNumb);
    m_ui->EditFramesPerSec->setValue(m_settings.FramesPerSec);
    m_ui->EditWidth->setValue(m_settings.PreviewWidth);
    m_ui->EditHeight->setValue(m_settings.PreviewHeight);
    m_timer->setInterval(intervalFor(m_settings.FramesPerSec));
    m_ui->ComboBoxFrameDir->setCurrentIndex(m_searchForward ? 1 : 0);
    m_ui->ImageEnMView1->setThumbWidth(m_settings.PreviewWidth);
    m_ui->ImageEnMView1->setThumbHeight(m_settings.PreviewHeight);

    connect(m_ui->JvSpeedButtonStart, &QToolButton::clicked, this, &TFormFindFrame::JvSpeedButtonStartClick);
    connect(m_ui->JvSpeedButtonStop, &QToolButton::clicked, this, &TFormFindFrame::JvSpeedButtonStopClick);
    connect(m_timer, &ThreadTimer::timeout, this, &TFormFindFrame::JvThreadTimerFrameTimer);
    // The settings are written before accept(), so the caller finds them up to date when the
    // dialog returns.
    connect(m_ui->BtnOk, &QPushButton::clicked, this, [this] {
        BtnOkClick();
        accept();
    });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->EditFramesPerSec, &QSpinBox::valueChanged, this, &TFormFindFrame::EditFramesPerSecChange);
    connect(m_ui->EditWidth, &QSpinBox::valueChanged, this, &TFormFindFrame::EditWidthChange);
    connect(m_ui->EditHeight, &QSpinBox::valueChanged, this, &TFormFindFrame::EditHeightChange);
    connect(m_ui->ComboBoxFrameDir, &QComboBox::currentIndexChanged, this, &TFormFindFrame::ComboBoxFrameDirChange);
    connect(m_ui->ButtonSharpest, &QPushButton::clicked, this, &TFormFindFrame::ButtonSharpestClick);
    connect(m_ui->ImageEnMView1, &ThumbnailGrid::selectionChanged, this, &TFormFindFrame::showSelection);
    m_ui->LabelFrameTime->setWordWrap(true);

    resize(DesignedWidth, 733);
    // Centring uses rect(), so the resize has to come first.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormFindFrame::~TFormFindFrame()
{
    // A search still running when the dialog goes must not leave the hourglass behind.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    // The handler captures this dialog, while the player is only referenced and may live on, so
    // the callback must be dropped.
    m_player.setFrameShownHandler({});
    delete m_ui;
}

// Without a translator the English text is used. Placeholders such as %1 are filled in afterwards,
// so a translation has to keep them.
QString TFormFindFrame::message(const char *text) const
{
    const QString english = QString::fromUtf8(text);
    return m_translate ? m_translate(english) : english;
}

QString TFormFindFrame::frameTimeText(int64_t frameIndex, int framesPerSecond)
{
    // The leading :: picks the free function; without it this member would call itself.
    return ::frameTimeText(frameIndex, framesPerSecond);
}

// The pointer goes into m_grabbed, so it is good only until another frame is grabbed or a new
// search clears the list.
const TFormFindFrame::GrabbedFrame *TFormFindFrame::selectedFrame() const
{
    const int index = m_ui->ImageEnMView1->selectedIndex();
    return index >= 0 && size_t(index) < m_grabbed.size() ? &m_grabbed[size_t(index)] : nullptr;
}

int TFormFindFrame::intervalFor(int framesPerSec)
{
    // Whole milliseconds, rounded down: 25 a second gives 40, 30 gives 33, and 0 counts as 1 and
    // gives 1000.
    return 1000 / std::max(1, framesPerSec);
}

QImage TFormFindFrame::selectedImage() const
{
    return m_ui->ImageEnMView1->image(m_ui->ImageEnMView1->selectedIndex());
}

// Clears all that the last search left before the timer starts. The end note goes before
// showSelection(-1), which would otherwise display it again.
void TFormFindFrame::JvSpeedButtonStartClick()
{
    m_ui->JvSpeedButtonStart->setEnabled(false);
    m_ui->JvSpeedButtonStop->setEnabled(true);
    FramesLeft = m_ui->SpinEditFrames->value();
    m_stepDelta = m_searchForward ? 1 : -1;
    m_awaitingStep = false;
    m_tickOwed = false;
    m_endNote.clear();
    m_grabbed.clear();
    m_sharpest = -1;
    m_ui->ButtonSharpest->setEnabled(false);
    m_ui->ImageEnMView1->clear();
    showSelection(-1);
    m_player.setFrameShownHandler([this] { frameShown(); });
    m_timer->setEnabled(true);
    // Override cursors stack in Qt, so the flag makes sure that each one set is restored exactly
    // once.
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
}

// Shared by the Stop button, finishSearch() and FormClose(). Frames grabbed so far stay in the
// grid, and the last one becomes the selection.
void TFormFindFrame::JvSpeedButtonStopClick()
{
    m_ui->JvSpeedButtonStart->setEnabled(true);
    m_ui->JvSpeedButtonStop->setEnabled(false);
    m_timer->setEnabled(false);
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    // A step still on its way lands in the player; it is not grabbed any more.
    m_player.setFrameShownHandler({});
    m_awaitingStep = false;
    m_tickOwed = false;
    m_ui->ImageEnMView1->selectLast();
}

bool TFormFindFrame::searching() const
{
    return m_ui->JvSpeedButtonStop->isEnabled();
}

// A tick during a step only leaves a debt, so steps never overlap. If the step is over but its
// frame was not reported, the frame is grabbed here, which keeps a failed step from stalling the
// search.
void TFormFindFrame::JvThreadTimerFrameTimer()
{
    if (m_awaitingStep) {
        if (m_player.stepInProgress()) {
            m_tickOwed = true;
            return;
        }
        land();
        // land() may have grabbed the last frame and ended the search, in which case no further
        // step may be requested.
        if (!m_timer->isEnabled())
            return;
    }
    requestStep();
}

void TFormFindFrame::frameShown()
{
    // Ignores pictures shown when no step was asked for, and reports that come before the step is
    // complete.
    if (!m_awaitingStep || m_player.stepInProgress())
        return;
    land();
    // The owed step goes out now instead of waiting for the next tick. Several missed ticks count
    // as one, so a slow player does not face a burst.
    if (m_tickOwed && m_timer->isEnabled()) {
        m_tickOwed = false;
        requestStep();
    }
}

void TFormFindFrame::requestStep()
{
    // A refused step is taken as the title's limit. The note must be set before finishSearch(),
    // which puts it on the label.
    if (m_player.stepFrame(m_stepDelta)) {
        m_awaitingStep = true;
        return;
    }
    m_endNote = message(m_stepDelta > 0 ? "The search stopped at the end of the title."
                                        : "The search stopped at the start of the title.");
    finishSearch();
}

void TFormFindFrame::land()
{
    m_awaitingStep = false;
    SearchFrame frame = m_player.captureFrame();
    const int index = m_ui->ImageEnMView1->appendImage(frame.picture);
    // Pushed right after the thumbnail so that both lists keep the same order; m_sharpest is used
    // as an index into both.
    m_grabbed.push_back({ frame.title, frame.frameIndex, frame.framesPerSecond, frame.sharpness });
    // A negative index means the position is unknown, so the thumbnail gets no tooltip.
    if (frame.frameIndex >= 0) {
        m_ui->ImageEnMView1->setToolTipText(index,
            frameTimeText(frame.frameIndex, frame.framesPerSecond) + QLatin1Char('\n')
                + message("Frame %1 of title %2").arg(frame.frameIndex).arg(frame.title));
    }
    // The first frame is always taken; after that only a strictly greater value moves the mark.
    // For 0.8, 0.9, 0.9 it stays on index 1.
    if (m_sharpest < 0 || frame.sharpness > m_grabbed[size_t(m_sharpest)].sharpness) {
        m_sharpest = index;
        m_ui->ImageEnMView1->setMarkedIndex(index);
    }
    m_ui->ButtonSharpest->setEnabled(true);
    // Counted down after the grab: 10 gives ten frames, and a start value of 0 still gives one.
    if (--FramesLeft > 0)
        return;
    finishSearch();
}

// Called from land() and requestStep(). The label is refreshed explicitly because the end note has
// to appear even if the selection did not change or no frame was grabbed.
void TFormFindFrame::finishSearch()
{
    m_timer->setEnabled(false);
    if (m_ui->JvSpeedButtonStop->isEnabled())
        JvSpeedButtonStopClick();
    m_ui->ImageEnMView1->selectLast();
    showSelection(m_ui->ImageEnMView1->selectedIndex());
}

void TFormFindFrame::ButtonSharpestClick()
{
    if (m_sharpest >= 0)
        m_ui->ImageEnMView1->setSelectedIndex(m_sharpest);
}

// The position and the end note are independent: an index out of range or a frame without a
// position leaves the note alone on the label, or nothing.
void TFormFindFrame::showSelection(int index)
{
    QString text;
    if (index >= 0 && size_t(index) < m_grabbed.size() && m_grabbed[size_t(index)].frameIndex >= 0) {
        const GrabbedFrame &frame = m_grabbed[size_t(index)];
        text = frameTimeText(frame.frameIndex, frame.framesPerSecond) + QStringLiteral(" \u00b7 ")
            + message("Frame %1 of title %2").arg(frame.frameIndex).arg(frame.title);
    }
    if (!m_endNote.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + m_endNote;
    m_ui->LabelFrameTime->setText(text);
}

void TFormFindFrame::FormClose()
{
    // Does nothing when no search is running, so it can be called on any way out.
    if (m_ui->JvSpeedButtonStop->isEnabled())
        JvSpeedButtonStopClick();
}

void TFormFindFrame::done(int result)
{
    // Every way out (OK, Cancel, Escape, the close box) passes here.
    FormClose();
    QDialog::done(result);
}

// Runs for OK only, so other ways of closing leave these four settings as they were.
void TFormFindFrame::BtnOkClick()
{
    m_settings.FramesNumb = m_ui->SpinEditFrames->value();
    m_settings.FramesPerSec = m_ui->EditFramesPerSec->value();
    m_settings.PreviewWidth = m_ui->EditWidth->value();
    m_settings.PreviewHeight = m_ui->EditHeight->value();
}

void TFormFindFrame::EditFramesPerSecChange()
{
    // Takes effect on a running search too, since the same timer drives it.
    m_timer->setInterval(intervalFor(m_ui->EditFramesPerSec->value()));
}

void TFormFindFrame::EditWidthChange()
{
    m_ui->ImageEnMView1->setThumbWidth(m_ui->EditWidth->value());
}

void TFormFindFrame::EditHeightChange()
{
    m_ui->ImageEnMView1->setThumbHeight(m_ui->EditHeight->value());
}

// Writes straight to the caller's variable, so a changed direction outlasts the dialog even after
// Cancel.
void TFormFindFrame::ComboBoxFrameDirChange()
{
    // The empty third item counts as forward; a running search keeps its direction until
    // the next Start.
    m_searchForward = m_ui->ComboBoxFrameDir->currentIndex() != 0;
}

void TFormFindFrame::placeControls()
{
    // The right-hand group keeps its distance to the panel's right edge.
    const int shift = m_ui->Panel1->width() - DesignedWidth;
    for (QWidget *child : m_ui->Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Children without a recorded x return an invalid value and are skipped.
        if (const QVariant anchored = child->property(AnchorProperty); anchored.isValid())
            child->setProperty("stillmarkDesignedX", anchored.toInt() + shift);
    }
    for (QWidget *container : std::initializer_list<QWidget *> { m_ui->Panel1, m_ui->GroupBox1, m_ui->Panel2 })
        placeForDirection(container);
}

void TFormFindFrame::showEvent(QShowEvent *event)
{
    // Translated texts may be longer than the designed ones.
    for (QLabel *label :
        { m_ui->LabelFrameDir, m_ui->LabelFramesPerSec, m_ui->LabelWidth, m_ui->LabelHeight, m_ui->Label1 })
        label->adjustSize();
    placeControls();
    QDialog::showEvent(event);
}

void TFormFindFrame::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The shift depends on the panel's current width, so it is worked out anew after each resize.
    placeControls();
}
