/*
 * Runs a modal dialog that previews picture operations page by page. A control change restarts a
 * zero-interval timer, which leads to refresh and then start, where the current page's operation
 * goes to the thread pool; finished shows the outcome and starts again if something changed
 * meanwhile. The page list, the widget stack, m_pages and m_sourced share one row index.
 * m_generation counts the changes and m_running notes the count at the last start, which lets OK
 * tell whether the finished result can be reused.
 */
#include "formpreviews.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include "matbridge.h"
#include "picturepane.h"
#include "previewpage.h"
#include "ui_formpreviews.h"

using stillmark::editing::PreviewSet;

TFormPreviews::TFormPreviews(const QImage &picture, PreviewSet set, PreviewPage::Translate translate, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormPreviews)
    , m_translate(std::move(translate))
    , m_source(stillmark::editing::toMat(picture))
{
    m_ui->setupUi(this);
    setModal(true);
    m_ui->ImageSource->setPicture(picture);
    m_ui->ImageResult->setScaleReference(picture.size());
    m_pages = stillmark::editing::makePages(set, m_translate);
    m_sourced.assign(m_pages.size(), false);
    for (PreviewPage *page : m_pages) {
        m_ui->PageStack->addWidget(page);
        m_ui->ListPages->addItem(m_translate ? m_translate(page->caption()) : page->caption());
        connect(page, &PreviewPage::changed, this, [this] { m_changes.start(); });
    }
    // Changes that come together (a preset filling a grid) make one result.
    m_changes.setSingleShot(true);
    // Fires once control is back in the event loop, after the slots of the change have run, so
    // refresh reads settled values, such as a height that follows its width.
    m_changes.setInterval(0);
    connect(&m_changes, &QTimer::timeout, this, &TFormPreviews::refresh);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &TFormPreviews::finished);
    connect(m_ui->ListPages, &QListWidget::currentRowChanged, this, &TFormPreviews::ListPagesChange);
    connect(m_ui->ImageSource, &PicturePane::dragged, this, [this](const QRect &rectangle, bool done) {
        if (PreviewPage *page = currentPage())
            page->sourceDragged(rectangle, done);
    });
    connect(m_ui->ButtonOK, &QPushButton::clicked, this, &TFormPreviews::ButtonOKClick);
    connect(m_ui->ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes after the connections, because this row change gives the first page its source and
    // starts the first computation.
    m_ui->ListPages->setCurrentRow(0);
}

TFormPreviews::~TFormPreviews()
{
    // The worker holds its own copies; waiting only keeps it from outliving the window.
    m_watcher.waitForFinished();
    delete m_ui;
}

PreviewPage *TFormPreviews::currentPage() const
{
    const int row = m_ui->ListPages->currentRow();
    return row >= 0 && row < pageCount() ? m_pages[row] : nullptr;
}

void TFormPreviews::selectPage(int index)
{
    // Choosing the row that is already current emits no signal, so nothing is computed again.
    m_ui->ListPages->setCurrentRow(index);
}

bool TFormPreviews::isComputing() const
{
    return m_busy || m_pending || m_changes.isActive();
}

QImage TFormPreviews::resultShown() const
{
    return m_ui->ImageResult->picture();
}

void TFormPreviews::ListPagesChange(int row)
{
    if (row < 0 || row >= pageCount())
        return;
    m_ui->PageStack->setCurrentIndex(row);
    // A second setSource would put the crop and resize controls back to the full picture; the flag
    // lets their values survive leaving the page and returning.
    if (!m_sourced[row]) {
        // Histograms and the spectrum are worked out once, when their page first shows.
        m_pages[row]->setSource(m_source);
        m_sourced[row] = true;
    }
    refresh();
}

TFormPreviews::Outcome TFormPreviews::compute(const PreviewPage::Operation &operation, const cv::Mat &source)
{
    try {
        return { operation(source), {} };
    } catch (const std::exception &error) {
        // The exception becomes text, since an empty error is what marks success for showOutcome
        // and ButtonOKClick.
        return { {}, QString::fromUtf8(error.what()) };
    }
}

void TFormPreviews::refresh()
{
    ++m_generation;
    if (PreviewPage *page = currentPage())
        m_ui->ImageSource->setOutline(page->sourceOutline());
    if (m_watcher.isRunning()) {
        // One flag is enough for several changes, as start reads the controls anew: with
        // generation 6 running, changes 7 and 8 lead to a single run marked 8.
        m_pending = true;
        return;
    }
    start();
}

void TFormPreviews::start()
{
    PreviewPage *page = currentPage();
    m_pending = false;
    if (!page)
        return;
    m_running = m_generation;
    m_busy = true;
    // Copying a cv::Mat shares its pixels, so an operation must only read the source.
    m_watcher.setFuture(QtConcurrent::run(&TFormPreviews::compute, page->operation(), m_source));
}

void TFormPreviews::finished()
{
    // A result that a newer change has overtaken still shows: it is closer than the last one.
    showOutcome(m_watcher.result());
    m_busy = false;
    if (m_pending)
        start();
}

void TFormPreviews::showOutcome(const Outcome &outcome)
{
    if (outcome.error.isEmpty()) {
        m_ui->ImageResult->setPicture(stillmark::editing::toImage(outcome.picture));
        m_ui->LabelMessage->clear();
    } else {
        m_ui->ImageResult->setMessage(outcome.error);
        m_ui->LabelMessage->setText(outcome.error);
    }
}

void TFormPreviews::ButtonOKClick()
{
    PreviewPage *page = currentPage();
    if (!page)
        return;
    if (m_changes.isActive()) {
        // The waiting change has not reached refresh, so it is counted here; otherwise the older
        // result would pass as up to date.
        m_changes.stop();
        ++m_generation;
    }
    m_watcher.waitForFinished();
    const bool upToDate = m_watcher.future().isValid() && !m_pending && m_running == m_generation;
    // A stale result is replaced by computing on the UI thread, so the dialog closes with the
    // controls' present values.
    const Outcome outcome = upToDate ? m_watcher.result() : compute(page->operation(), m_source);
    if (!outcome.error.isEmpty()) {
        showOutcome(outcome);
        return;
    }
    m_final = stillmark::editing::toImage(outcome.picture);
    accept();
}
