/*
 * Builds three histogram-based adjustment pages on top of PreviewPage and hands them out through
 * three factory functions. Each page creates its controls in the constructor, measures the picture
 * in setSource() and turns the control values into a function in operation(). That function
 * captures plain values, not the page, so later edits do not alter one already handed out. The
 * changed signal drives the refresh of marks and counts, while the curve page also emits it for
 * edits that come from its editor or Reset button.
 */
#include "tonepages.h"

#include <QComboBox>
#include <QPushButton>

#include "pagecontrols.h"
#include "toneviews.h"

namespace stillmark::editing
{

namespace im = stillmark::imaging;

namespace
{

// The order matters: the position in the box goes to channelAt(), and on the curve page it also
// indexes m_curves.
const QStringList channelNames { QStringLiteral("All channels"), QStringLiteral("Red"), QStringLiteral("Green"),
    QStringLiteral("Blue") };

// Index 0 and anything outside 1 to 3, such as the -1 of a box without a selection, give All.
im::Channels channelAt(int index)
{
    switch (index) {
    case 1:
        return im::Channels::Red;
    case 2:
        return im::Channels::Green;
    case 3:
        return im::Channels::Blue;
    default:
        return im::Channels::All;
    }
}

class EqualizePage : public PreviewPage
{
public:
    explicit EqualizePage(Translate translate)
        : PreviewPage(QStringLiteral("Equalization"), "peEqualize", std::move(translate))
    {
        m_view = new HistogramView(this);
        addRow("HistogramEqualize", QString(), m_view);
        m_low = addValue("Low", QStringLiteral("From level"), 0, 255, 0);
        m_high = addValue("High", QStringLiteral("To level"), 0, 255, 255);
        // The marks follow the two values through the base class's own signal, so operation() and
        // the view read the same controls.
        connect(this, &PreviewPage::changed, this, [this] {
            m_view->setMarks({ m_low->intValue(), m_high->intValue() });
        });
        // No change has been signalled yet, so the marks are set here to match the starting values
        // 0 and 255.
        m_view->setMarks({ 0, 255 });
    }
    void setSource(const cv::Mat &source) override { m_view->setCounts(im::histogram(source).luma); }
    Operation operation() const override
    {
        const im::EqualizeParams params { m_low->intValue(), m_high->intValue() };
        return [params](const cv::Mat &picture) { return im::equalize(picture, params); };
    }

private:
    HistogramView *m_view = nullptr;
    ValueControl *m_low = nullptr;
    ValueControl *m_high = nullptr;
};

/// One curve for all channels together and one for each channel; the result applies the
/// common curve first.
class ColorCurvePage : public PreviewPage
{
public:
    explicit ColorCurvePage(Translate translate)
        : PreviewPage(QStringLiteral("Color Curve"), "peColorCurve", std::move(translate))
    {
        m_channel = addChoice("ComboChannel", QStringLiteral("Channel"), channelNames);
        m_editor = new CurveEditor(this);
        addRow("CurveEditor1", QString(), m_editor);
        auto *reset = new QPushButton(QStringLiteral("Reset"), this);
        addRow("ButtonReset", QString(), reset);
        // Each curve starts as the straight line that leaves levels alone. operation() compares
        // against exactly these two points to skip a channel.
        for (auto &points : m_curves)
            points = { { 0, 0 }, { 255, 255 } };
        // setPoints() emits no pointsChanged, so showing another channel's curve does not write
        // back into m_curves.
        connect(m_channel, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_editor->setPoints(m_curves[index]);
            m_editor->setCounts(m_histogram.of(channelAt(index)));
        });
        connect(m_editor, &CurveEditor::pointsChanged, this, [this] {
            m_curves[m_channel->currentIndex()] = m_editor->points();
            emit changed();
        });
        // Only the curve of the chosen channel is reset. As setPoints() is silent, changed has to
        // be emitted here.
        connect(reset, &QPushButton::clicked, this, [this] {
            m_curves[m_channel->currentIndex()] = { { 0, 0 }, { 255, 255 } };
            m_editor->setPoints(m_curves[m_channel->currentIndex()]);
            emit changed();
        });
    }
    void setSource(const cv::Mat &source) override
    {
        m_histogram = im::histogram(source);
        m_editor->setCounts(m_histogram.of(channelAt(m_channel->currentIndex())));
    }
    Operation operation() const override
    {
        // A local copy lets the lambda capture the curves by value; naming m_curves in it would
        // capture the page instead.
        const auto curves = m_curves;
        return [curves](const cv::Mat &picture) {
            cv::Mat out = picture;
            for (int i = 0; i < 4; ++i) {
                // Index 0, the common curve, runs first and each channel curve works on its
                // result. Unedited curves cost nothing, but a line with an extra point, such as
                // 128 to 128, no longer compares equal and is applied.
                if (curves[i] != std::vector<im::CurvePoint> { { 0, 0 }, { 255, 255 } })
                    out = im::curve(out, { curves[i], channelAt(i) });
            }
            // With every curve skipped, out is still a header on the caller's pixels, so a clone
            // is returned to keep the result separate from the input.
            return out.data == picture.data ? picture.clone() : out;
        };
    }
    CurveEditor *editor() const { return m_editor; }

private:
    QComboBox *m_channel = nullptr;
    CurveEditor *m_editor = nullptr;
    // Indexed like channelNames: common, red, green, blue.
    std::array<std::vector<im::CurvePoint>, 4> m_curves;
    im::Histogram m_histogram;
};

class LevelsPage : public PreviewPage
{
public:
    explicit LevelsPage(Translate translate)
        : PreviewPage(QStringLiteral("Levels"), "peLevels", std::move(translate))
    {
        m_channel = addChoice("ComboChannel", QStringLiteral("Channel"), channelNames);
        m_view = new HistogramView(this);
        addRow("HistogramLevels", QString(), m_view);
        m_inBlack = addValue("InputBlack", QStringLiteral("Input black"), 0, 254, 0);
        m_inWhite = addValue("InputWhite", QStringLiteral("Input white"), 1, 255, 255);
        m_gamma = addValue("Gamma", QStringLiteral("Gamma"), 0.1, 10, 1, 100);
        m_outBlack = addValue("OutputBlack", QStringLiteral("Output black"), 0, 255, 0);
        m_outWhite = addValue("OutputWhite", QStringLiteral("Output white"), 0, 255, 255);
        // The counts are renewed along with the marks because the chosen channel decides which
        // histogram is shown.
        connect(this, &PreviewPage::changed, this, [this] {
            m_view->setCounts(m_histogram.of(channelAt(m_channel->currentIndex())));
            m_view->setMarks({ m_inBlack->intValue(), m_inWhite->intValue() });
        });
        m_view->setMarks({ 0, 255 });
    }
    void setSource(const cv::Mat &source) override
    {
        m_histogram = im::histogram(source);
        m_view->setCounts(m_histogram.of(channelAt(m_channel->currentIndex())));
    }
    Operation operation() const override
    {
        // The values are matched to the fields by position, so this order must stay in step with
        // LevelsParams.
        const im::LevelsParams params { m_inBlack->intValue(), m_inWhite->intValue(), m_gamma->value(),
            m_outBlack->intValue(), m_outWhite->intValue(), channelAt(m_channel->currentIndex()) };
        return [params](const cv::Mat &picture) { return im::levels(picture, params); };
    }

private:
    QComboBox *m_channel = nullptr;
    HistogramView *m_view = nullptr;
    ValueControl *m_inBlack = nullptr;
    ValueControl *m_inWhite = nullptr;
    ValueControl *m_gamma = nullptr;
    ValueControl *m_outBlack = nullptr;
    ValueControl *m_outWhite = nullptr;
    im::Histogram m_histogram;
};

} // namespace

// The page comes from a plain new and no pointer to it is kept here, so its lifetime is up to the
// caller.
PreviewPage *makeEqualizePage(PreviewPage::Translate translate)
{
    return new EqualizePage(std::move(translate));
}
PreviewPage *makeColorCurvePage(PreviewPage::Translate translate)
{
    return new ColorCurvePage(std::move(translate));
}
PreviewPage *makeLevelsPage(PreviewPage::Translate translate)
{
    return new LevelsPage(std::move(translate));
}

} // namespace stillmark::editing
