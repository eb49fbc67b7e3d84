/*
 * Builds the preview pages for rotating, resizing, shadowing and cropping a picture. Each page
 * creates its controls in its constructor, and its operation() copies their values into a lambda
 * that can run on a worker thread without touching a widget. Resize and crop also need setSource
 * first, because their ranges and starting values come from the picture's size. Where code sets
 * several controls at once, signals are blocked so that the window hears of one change. The
 * classes stay local to the file, and callers get them as PreviewPage through the factory
 * functions.
 */
#include "geometrypages.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

#include "effects.h"
#include "geometry.h"
#include "pagecontrols.h"

namespace stillmark::editing
{

namespace im = stillmark::imaging;

namespace
{

class RotatePage : public PreviewPage
{
public:
    // The angle's scale of 10 gives tenths of a degree: 12.5 in the box is slider position 125.
    explicit RotatePage(Translate translate)
        : PreviewPage(QStringLiteral("Rotate"), "peRotate", std::move(translate))
        , m_angle(addValue("Angle", QStringLiteral("Angle, degrees"), -180, 180, 0, 10))
        , m_background(addColour("ButtonBackground", QStringLiteral("Background"), Qt::white))
        , m_smooth(addCheck("CheckSmooth", QStringLiteral("Smooth edges"), true))
    { }
    Operation operation() const override
    {
        const im::RotateParams params { m_angle->value(), m_background->rgb(), m_smooth->isChecked() };
        return [params](const cv::Mat &picture) { return im::rotate(picture, params); };
    }

private:
    // Fields are initialised in declaration order and each initialiser adds a row, so reordering
    // them reorders the form.
    ValueControl *m_angle;
    ColourButton *m_background;
    QCheckBox *m_smooth;
};

class ResizePage : public PreviewPage
{
public:
    // The limits of 4000 hold only until setSource knows the picture.
    explicit ResizePage(Translate translate)
        : PreviewPage(QStringLiteral("Resize"), "peResize", std::move(translate))
        , m_units(
              addChoice("ComboUnits", QStringLiteral("Units"), { QStringLiteral("Pixels"), QStringLiteral("Percent") }))
        , m_width(addValue("NewWidth", QStringLiteral("Width"), 1, 4000, 100))
        , m_height(addValue("NewHeight", QStringLiteral("Height"), 1, 4000, 100))
        , m_keepAspect(addCheck("CheckAspect", QStringLiteral("Keep aspect"), true))
        , m_filter(addChoice("ComboFilter", QStringLiteral("Filter"),
              { QStringLiteral("Nearest"), QStringLiteral("Bilinear"), QStringLiteral("Bicubic"),
                  QStringLiteral("Average (shrinking)") }))
    {
        // Starts on Bicubic, the third item.
        m_filter->setCurrentIndex(2);
        connect(m_units, &QComboBox::currentIndexChanged, this, &ResizePage::switchUnits);
        connect(m_width, &ValueControl::valueChanged, this, &ResizePage::followAspect);
        connect(m_keepAspect, &QCheckBox::toggled, this, &ResizePage::followAspect);
    }
    void setSource(const cv::Mat &source) override
    {
        // switchUnits derives the ranges from m_size, so the size must be stored first.
        m_size = source.size();
        // Holds back the changed that switchUnits emits; the window refreshes by itself once the
        // page has its source.
        const QSignalBlocker quiet(this);
        switchUnits();
    }
    Operation operation() const override
    {
        const cv::Size size = pixels();
        // The filter is the combo's index cast to the enum, so the items must keep the enum's
        // order.
        const im::ResizeParams params { size.width, size.height,
            static_cast<im::ResizeFilter>(m_filter->currentIndex()) };
        return [params](const cv::Mat &picture) { return im::resize(picture, params); };
    }

private:
    bool percent() const { return m_units->currentIndex() == 1; }
    cv::Size pixels() const
    {
        if (!percent())
            return im::resizedSize(m_size, m_width->intValue(), m_height->intValue(), m_keepAspect->isChecked());
        // For a source 640 wide, 50 percent gives 320; for one 3 wide it gives 1.5, rounded to 2.
        const int width = static_cast<int>(std::lround(m_size.width * m_width->value() / 100.0));
        const int height = static_cast<int>(std::lround(m_size.height * m_height->value() / 100.0));
        return im::resizedSize(m_size, width, height, m_keepAspect->isChecked());
    }
    // Puts width and height back to the full size in the new unit, dropping what was typed.
    void switchUnits()
    {
        // Blocks only the control's own signal: its slider and box still follow each other, but
        // followAspect and changed do not run for each value.
        const QSignalBlocker quietWidth(m_width);
        const QSignalBlocker quietHeight(m_height);
        if (percent()) {
            m_width->setRange(1, 400);
            m_height->setRange(1, 400);
            m_width->setValue(100);
            m_height->setValue(100);
        } else {
            // The range goes before the value, which would otherwise be clamped to the old one:
            // coming from percent, a width of 1600 would stop at 400. Four times the size matches
            // the 400 percent limit, and max keeps the range valid for an empty picture.
            m_width->setRange(1, 4 * std::max(1, m_size.width));
            m_height->setRange(1, 4 * std::max(1, m_size.height));
            m_width->setValue(m_size.width);
            m_height->setValue(m_size.height);
        }
        emit changed();
    }
    // While the aspect is kept, the height is locked and follows the width: in percent it takes
    // the same number, in pixels it comes from resizedSize.
    void followAspect()
    {
        m_height->setEnabled(!m_keepAspect->isChecked());
        if (!m_keepAspect->isChecked())
            return;
        // The width or check box that led here already reports the change, so the height stays
        // silent.
        const QSignalBlocker quiet(m_height);
        m_height->setValue(percent() ? m_width->value() : pixels().height);
    }

    QComboBox *m_units;
    ValueControl *m_width;
    ValueControl *m_height;
    QCheckBox *m_keepAspect;
    QComboBox *m_filter;
    cv::Size m_size { 1, 1 };
};

class SoftShadowPage : public PreviewPage
{
public:
    explicit SoftShadowPage(Translate translate)
        : PreviewPage(QStringLiteral("Soft Shadow"), "peSoftShadow", std::move(translate))
        , m_radius(addValue("Radius", QStringLiteral("Radius"), 0, 50, 8))
        , m_offsetX(addValue("OffsetX", QStringLiteral("Offset x"), -50, 50, 8))
        , m_offsetY(addValue("OffsetY", QStringLiteral("Offset y"), -50, 50, 8))
        , m_opacity(addValue("Opacity", QStringLiteral("Opacity, %"), 0, 100, 60))
        , m_colour(addColour("ButtonShadow", QStringLiteral("Shadow"), Qt::black))
        , m_background(addColour("ButtonBackground", QStringLiteral("Background"), Qt::white))
    { }
    Operation operation() const override
    {
        // Radius and offsets are passed as whole numbers, the opacity as 0 to 100.
        const im::ShadowParams params { m_radius->intValue(), m_offsetX->intValue(), m_offsetY->intValue(),
            m_colour->rgb(), m_opacity->value(), m_background->rgb() };
        return [params](const cv::Mat &picture) { return im::softShadow(picture, params); };
    }

private:
    ValueControl *m_radius;
    ValueControl *m_offsetX;
    ValueControl *m_offsetY;
    ValueControl *m_opacity;
    ColourButton *m_colour;
    ColourButton *m_background;
};

class CropPage : public PreviewPage
{
public:
    // These ranges are placeholders until setSource puts in the picture's.
    explicit CropPage(Translate translate)
        : PreviewPage(QStringLiteral("Cropping"), "peCrop", std::move(translate))
        , m_left(addValue("CropLeft", QStringLiteral("Left"), 0, 1, 0))
        , m_top(addValue("CropTop", QStringLiteral("Top"), 0, 1, 0))
        , m_width(addValue("CropWidth", QStringLiteral("Width"), 1, 2, 1))
        , m_height(addValue("CropHeight", QStringLiteral("Height"), 1, 2, 1))
    { }
    void setSource(const cv::Mat &source) override
    {
        const QSignalBlocker quiet(this);
        // The last left edge is one less than the width, and a crop is at least one pixel wide:
        // 640 columns allow 0 to 639 here and 1 to 640 for the width.
        m_left->setRange(0, source.cols - 1);
        m_top->setRange(0, source.rows - 1);
        m_width->setRange(1, source.cols);
        m_height->setRange(1, source.rows);
        setRectangle({ 0, 0, source.cols, source.rows });
    }
    // Acts while the button is still down too, so the outline and the result follow the drag.
    void sourceDragged(const QRect &rectangle, bool) override
    {
        // A plain click would leave one pixel: it changes nothing.
        if (rectangle.width() > 1 && rectangle.height() > 1)
            setRectangle(rectangle);
    }
    // The window asks for this on each refresh, so typed values move the outline as well.
    std::optional<QRect> sourceOutline() const override { return rectangle(); }
    Operation operation() const override
    {
        const QRect r = rectangle();
        const cv::Rect area(r.x(), r.y(), r.width(), r.height());
        return [area](const cv::Mat &picture) { return im::crop(picture, area); };
    }

private:
    QRect rectangle() const
    {
        return { m_left->intValue(), m_top->intValue(), m_width->intValue(), m_height->intValue() };
    }
    void setRectangle(const QRect &rectangle)
    {
        {
            // The four controls could each pass a change on through the page; blocking the page
            // swallows them, while the controls themselves still update.
            const QSignalBlocker quiet(this);
            m_left->setValue(rectangle.x());
            m_top->setValue(rectangle.y());
            m_width->setValue(rectangle.width());
            m_height->setValue(rectangle.height());
        }
        // Stands outside the inner block so that it goes out once. When setSource is the caller,
        // its own blocker is still in force and this stays silent too.
        emit changed();
    }

    ValueControl *m_left;
    ValueControl *m_top;
    ValueControl *m_width;
    ValueControl *m_height;
};

} // namespace

// The caller owns the page, which has no parent yet.
PreviewPage *makeRotatePage(PreviewPage::Translate translate)
{
    return new RotatePage(std::move(translate));
}
PreviewPage *makeResizePage(PreviewPage::Translate translate)
{
    return new ResizePage(std::move(translate));
}
PreviewPage *makeSoftShadowPage(PreviewPage::Translate translate)
{
    return new SoftShadowPage(std::move(translate));
}
PreviewPage *makeCropPage(PreviewPage::Translate translate)
{
    return new CropPage(std::move(translate));
}

} // namespace stillmark::editing
