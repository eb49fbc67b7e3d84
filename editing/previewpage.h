#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include <opencv2/core.hpp>

class ColourButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class ValueControl;

/// One page of the preview window: controls for one operation and that operation with their
/// present values. The operation it hands out owns copies of the values, so the window may
/// run it on another thread while the user goes on moving the controls. Labels are named
/// components, so the window's translation reaches them; item lists of choices, which the
/// translator does not walk, go through the message translation given at construction.
/// UI thread only.
class PreviewPage : public QWidget
{
    Q_OBJECT

public:
    using Operation = std::function<cv::Mat(const cv::Mat &)>;
    using Translate = std::function<QString(const QString &)>;

    /// `caption` is the English caption of the page, `name` its component name.
    PreviewPage(const QString &caption, const char *name, Translate translate, QWidget *parent = nullptr);

    const QString &caption() const { return m_caption; }
    virtual Operation operation() const = 0;
    /// The picture being edited, before the page opens; pages that show something of it
    /// (histogram, spectrum, size) take it here.
    virtual void setSource(const cv::Mat &source) { (void)source; }
    /// A rectangle dragged (or a one-pixel click) on the source pane, in picture pixels.
    virtual void sourceDragged(const QRect &rectangle, bool finished)
    {
        (void)rectangle;
        (void)finished;
    }
    /// What the source pane outlines while this page shows.
    virtual std::optional<QRect> sourceOutline() const { return std::nullopt; }

signals:
    /// A control changed: the result must be computed again.
    void changed();

protected:
    QString tr(const QString &text) const { return m_translate ? m_translate(text) : text; }

    /// The control is named "Edit" + name, its label "LabelEdit" + name.
    ValueControl *addValue(
        const char *name, const QString &caption, double minimum, double maximum, double value, int scale = 1);
    QComboBox *addChoice(const char *name, const QString &caption, const QStringList &items);
    QCheckBox *addCheck(const char *name, const QString &caption, bool checked);
    ColourButton *addColour(const char *name, const QString &caption, const QColor &colour);
    /// A row with a named label and any widget.
    void addRow(const char *name, const QString &caption, QWidget *field);
    QFormLayout *form() const { return m_form; }

private:
    QString m_caption;
    Translate m_translate;
    QFormLayout *m_form;
};
