#pragma once

#include <vector>

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QTimer>

#include <opencv2/core.hpp>

#include "pagesets.h"

namespace Ui
{
class FormPreviews;
}
class PreviewPage;

/// The preview window: the pages of one set beside a source pane and a result pane. A change
/// of any control recomputes the result on a worker thread, newest change first, so the
/// window never waits on a picture; OK applies the shown page's operation to the picture,
/// Cancel leaves it. Modal, resizable. UI thread only (the operations run on the pool).
class TFormPreviews : public QDialog
{
    Q_OBJECT

public:
    TFormPreviews(const QImage &picture, stillmark::editing::PreviewSet set, PreviewPage::Translate translate,
        QWidget *parent = nullptr);
    ~TFormPreviews() override;

    /// The picture OK made; null until then.
    const QImage &result() const { return m_final; }

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    PreviewPage *page(int index) const { return m_pages.at(index); }
    PreviewPage *currentPage() const;
    void selectPage(int index);
    /// Whether a result is being computed or waits to be.
    bool isComputing() const;
    /// What the result pane shows now.
    QImage resultShown() const;

    void ButtonOKClick();

private:
    struct Outcome
    {
        cv::Mat picture;
        QString error;
    };
    static Outcome compute(const PreviewPage::Operation &operation, const cv::Mat &source);
    void ListPagesChange(int row);
    void refresh();
    void start();
    void finished();
    void showOutcome(const Outcome &outcome);

    Ui::FormPreviews *m_ui;
    PreviewPage::Translate m_translate;
    cv::Mat m_source;
    std::vector<PreviewPage *> m_pages;
    std::vector<bool> m_sourced;
    QFutureWatcher<Outcome> m_watcher;
    QTimer m_changes;
    quint64 m_generation = 0;
    quint64 m_running = 0;
    bool m_pending = false;
    /// From a start until its result is shown (the worker ends before its result arrives).
    bool m_busy = false;
    QImage m_final;
};
