#include "formfindframe.h"

#include <climits>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "fonts.h"
#include "framesearchplayer.h"
#include "glyphs.h"
#include "readingdirection.h"
#include "threadtimer.h"
#include "ui_formfindframe.h"

namespace
{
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
    for (QWidget *anchored :
        std::initializer_list<QWidget *> { m_ui->LabelFrameDir, m_ui->ComboBoxFrameDir, m_ui->LabelFramesPerSec,
            m_ui->EditFramesPerSec, m_ui->LabelWidth, m_ui->EditWidth, m_ui->LabelHeight, m_ui->EditHeight })
        anchored->setProperty(AnchorProperty, anchored->x());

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
    connect(m_ui->BtnOk, &QPushButton::clicked, this, [this] {
        BtnOkClick();
        accept();
    });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->EditFramesPerSec, &QSpinBox::valueChanged, this, &TFormFindFrame::EditFramesPerSecChange);
    connect(m_ui->EditWidth, &QSpinBox::valueChanged, this, &TFormFindFrame::EditWidthChange);
    connect(m_ui->EditHeight, &QSpinBox::valueChanged, this, &TFormFindFrame::EditHeightChange);
    connect(m_ui->ComboBoxFrameDir, &QComboBox::currentIndexChanged, this, &TFormFindFrame::ComboBoxFrameDirChange);

    resize(DesignedWidth, 733);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormFindFrame::~TFormFindFrame()
{
    // A search still running when the dialog goes must not leave the hourglass behind.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    delete m_ui;
}

int TFormFindFrame::intervalFor(int framesPerSec)
{
    return 1000 / std::max(1, framesPerSec);
}

QImage TFormFindFrame::selectedImage() const
{
    return m_ui->ImageEnMView1->image(m_ui->ImageEnMView1->selectedIndex());
}

void TFormFindFrame::JvSpeedButtonStartClick()
{
    m_ui->JvSpeedButtonStart->setEnabled(false);
    m_ui->JvSpeedButtonStop->setEnabled(true);
    FramesLeft = m_ui->SpinEditFrames->value();
    m_timer->setEnabled(true);
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    m_player.playAdvanced(m_searchForward, 0.1);
    m_ui->ImageEnMView1->clear();
    // The player is paused: this plays it, at the search rate while a search is active.
    m_player.playPause();
}

void TFormFindFrame::JvSpeedButtonStopClick()
{
    m_ui->JvSpeedButtonStart->setEnabled(true);
    m_ui->JvSpeedButtonStop->setEnabled(false);
    m_timer->setEnabled(false);
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    m_player.pauseIfPlaying();
    m_ui->ImageEnMView1->selectLast();
}

void TFormFindFrame::JvThreadTimerFrameTimer()
{
    m_ui->ImageEnMView1->appendImage(m_player.captureFrame());
    if (--FramesLeft > 0)
        return;
    m_timer->setEnabled(false);
    if (m_ui->JvSpeedButtonStop->isEnabled())
        JvSpeedButtonStopClick();
    m_ui->ImageEnMView1->selectLast();
}

void TFormFindFrame::FormClose()
{
    if (m_ui->JvSpeedButtonStop->isEnabled())
        JvSpeedButtonStopClick();
}

void TFormFindFrame::done(int result)
{
    // Every way out (OK, Cancel, Escape, the close box) passes here.
    FormClose();
    QDialog::done(result);
}

void TFormFindFrame::BtnOkClick()
{
    m_settings.FramesNumb = m_ui->SpinEditFrames->value();
    m_settings.FramesPerSec = m_ui->EditFramesPerSec->value();
    m_settings.PreviewWidth = m_ui->EditWidth->value();
    m_settings.PreviewHeight = m_ui->EditHeight->value();
}

void TFormFindFrame::EditFramesPerSecChange()
{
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
    placeControls();
}
