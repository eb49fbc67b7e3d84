/*
 * Builds the preview pages that change colour, tone and sharpness. Each page adds its controls
 * while it is constructed, and its operation() reads them into plain parameters and returns a
 * function that makes the matching imaging call on a picture. Those parameters are captured by
 * copy, so a returned function keeps the settings of the moment it was made and touches no widget
 * when it runs; a later change needs a fresh operation(). The page classes are private to this
 * source, and the factories at the end hand them out as PreviewPage.
 */
#include "colourpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "adjust.h"
#include "filters.h"
#include "pagecontrols.h"
#include "recolour.h"
#include "tones.h"

namespace stillmark::editing
{

namespace im = stillmark::imaging;

namespace
{

class ContrastPage : public PreviewPage
{
public:
    explicit ContrastPage(Translate translate)
        : PreviewPage(QStringLiteral("Contrast"), "peContrast", std::move(translate))
        , m_contrast(addValue("Contrast", QStringLiteral("Contrast"), -100, 100, 0))
        , m_brightness(addValue("Brightness", QStringLiteral("Brightness"), -100, 100, 0))
    { }
    Operation operation() const override
    {
        const im::ContrastParams params { m_contrast->intValue(), m_brightness->intValue() };
        return [params](const cv::Mat &picture) { return im::contrast(picture, params); };
    }

private:
    // Members are initialised in the order declared here, not in the order of the constructor's
    // list, so this order also decides which control is added first.
    ValueControl *m_contrast;
    ValueControl *m_brightness;
};

/// HSV and HSL differ only in the model and the name of the third value.
class HuePage : public PreviewPage
{
public:
    HuePage(bool lightness, Translate translate)
        : PreviewPage(lightness ? QStringLiteral("HSL") : QStringLiteral("HSV"), lightness ? "peHSL" : "peHSV",
            std::move(translate))
        , m_lightness(lightness)
        , m_hue(addValue("Hue", QStringLiteral("Hue"), -180, 180, 0))
        , m_saturation(addValue("Saturation", QStringLiteral("Saturation"), -100, 100, 0))
        , m_value(lightness ? addValue("Lightness", QStringLiteral("Lightness"), -100, 100, 0)
                            : addValue("Value", QStringLiteral("Value"), -100, 100, 0))
    { }
    Operation operation() const override
    {
        // One parameter type serves both models: its third field carries Lightness for HSL and
        // Value for HSV.
        const im::HueParams params { m_hue->value(), m_saturation->value(), m_value->value() };
        // The model is chosen now rather than inside the returned function, which therefore needs
        // no pointer back to the page.
        if (m_lightness)
            return [params](const cv::Mat &picture) { return im::adjustHsl(picture, params); };
        return [params](const cv::Mat &picture) { return im::adjustHsv(picture, params); };
    }

private:
    bool m_lightness;
    ValueControl *m_hue;
    ValueControl *m_saturation;
    ValueControl *m_value;
};

class RgbPage : public PreviewPage
{
public:
    // The range lets a shift cover a whole 8-bit channel in either direction, and 0 leaves the
    // channel unshifted.
    explicit RgbPage(Translate translate)
        : PreviewPage(QStringLiteral("RGB"), "peRGB", std::move(translate))
        , m_red(addValue("Red", QStringLiteral("Red"), -255, 255, 0))
        , m_green(addValue("Green", QStringLiteral("Green"), -255, 255, 0))
        , m_blue(addValue("Blue", QStringLiteral("Blue"), -255, 255, 0))
    { }
    Operation operation() const override
    {
        const im::RgbShift shift { m_red->intValue(), m_green->intValue(), m_blue->intValue() };
        return [shift](const cv::Mat &picture) { return im::shiftRgb(picture, shift); };
    }

private:
    ValueControl *m_red;
    ValueControl *m_green;
    ValueControl *m_blue;
};

class GammaPage : public PreviewPage
{
public:
    // Each channel starts at 1, the neutral gamma, with the channels linked.
    explicit GammaPage(Translate translate)
        : PreviewPage(QStringLiteral("Gamma Correction"), "peGamma", std::move(translate))
        , m_together(addCheck("CheckTogether", QStringLiteral("All channels together"), true))
        , m_red(addValue("Red", QStringLiteral("Red"), 0.1, 10, 1, 100))
        , m_green(addValue("Green", QStringLiteral("Green"), 0.1, 10, 1, 100))
        , m_blue(addValue("Blue", QStringLiteral("Blue"), 0.1, 10, 1, 100))
    {
        // Together, moving any channel moves the other two with it.
        for (ValueControl *control : { m_red, m_green, m_blue }) {
            // The tick is looked at on each change, so ticking it does not level the channels by
            // itself; the next move does. With it on, setting red to 2.2 sets green and blue to
            // 2.2 as well.
            connect(control, &ValueControl::valueChanged, this, [this, control] {
                if (!m_together->isChecked())
                    return;
                for (ValueControl *other : { m_red, m_green, m_blue }) {
                    if (other != control) {
                        // Without this, setting the other control would emit its own valueChanged
                        // and run this handler again from there. The block ends with each pass of
                        // the loop.
                        const QSignalBlocker quiet(other);
                        other->setValue(control->value());
                    }
                }
            });
        }
    }
    Operation operation() const override
    {
        // The tick plays no part here: the three controls already hold the values to use, linked
        // or not.
        const im::GammaParams params { m_red->value(), m_green->value(), m_blue->value() };
        return [params](const cv::Mat &picture) { return im::gamma(picture, params); };
    }

private:
    QCheckBox *m_together;
    ValueControl *m_red;
    ValueControl *m_green;
    ValueControl *m_blue;
};

class SharpenPage : public PreviewPage
{
public:
    explicit SharpenPage(Translate translate)
        : PreviewPage(QStringLiteral("Sharpen"), "peSharpen", std::move(translate))
        , m_amount(addValue("Amount", QStringLiteral("Amount, %"), 0, 500, 100))
        , m_radius(addValue("Radius", QStringLiteral("Radius"), 0.1, 10, 1, 10))
    { }
    Operation operation() const override
    {
        // The amount is passed on as the percentage shown, so the starting 100 goes in as 100 and
        // not as 1.
        const im::SharpenParams params { m_amount->value(), m_radius->value() };
        return [params](const cv::Mat &picture) { return im::sharpen(picture, params); };
    }

private:
    ValueControl *m_amount;
    ValueControl *m_radius;
};

class AutoEnhancePage : public PreviewPage
{
public:
    explicit AutoEnhancePage(Translate translate)
        : PreviewPage(QStringLiteral("Auto-Enhance"), "peAutoEnhance", std::move(translate))
    {
        // The controls are made in the body rather than the initialiser list so that the note's
        // row is added ahead of them. That is why the two pointers below start as null.
        auto *note
            = new QLabel(QStringLiteral("Levels, contrast and saturation are set from the picture itself."), this);
        note->setWordWrap(true);
        addRow("LabelNote", QString(), note);
        m_clip = addValue("Clip", QStringLiteral("Clipped ends, %"), 0, 5, 0.5, 10);
        m_saturation = addValue("Saturation", QStringLiteral("Saturation, %"), 0, 100, 15);
    }
    Operation operation() const override
    {
        const im::AutoEnhanceParams params { m_clip->value(), m_saturation->value() };
        return [params](const cv::Mat &picture) { return im::autoEnhance(picture, params); };
    }

private:
    ValueControl *m_clip = nullptr;
    ValueControl *m_saturation = nullptr;
};

// Several effects share this page. The combo box picks one, and only the controls that effect uses
// are enabled.
class OtherColorPage : public PreviewPage
{
public:
    enum Effect
    {
        // These values are compared with the combo box's index, so they must keep the order of the
        // names passed to addChoice: Sepia is 1 and is the second name. A new effect needs its
        // place in both, and a case in operation().
        Greyscale,
        Sepia,
        Negative,
        Posterize,
        Threshold,
        Colorize,
    };

    explicit OtherColorPage(Translate translate)
        : PreviewPage(QStringLiteral("Other Color"), "peOtherColor", std::move(translate))
        , m_effect(addChoice("ComboEffect", QStringLiteral("Effect"),
              { QStringLiteral("Greyscale"), QStringLiteral("Sepia"), QStringLiteral("Negative"),
                  QStringLiteral("Posterize"), QStringLiteral("Threshold"), QStringLiteral("Colorize") }))
        , m_amount(addValue("Amount", QStringLiteral("Amount, %"), 0, 100, 100))
        , m_levels(addValue("Levels", QStringLiteral("Number of levels"), 2, 32, 4))
        , m_threshold(addValue("Threshold", QStringLiteral("Threshold"), 0, 255, 128))
        , m_colour(addColour("ButtonColour", QStringLiteral("Colour"), QColor(255, 160, 64)))
    {
        // Connected once all the controls exist, because enableControls uses every one of them.
        connect(m_effect, &QComboBox::currentIndexChanged, this, &OtherColorPage::enableControls);
        // The signal comes only when the index changes, so the starting state has to be set by
        // hand.
        enableControls();
    }
    Operation operation() const override
    {
        // All settings are read whatever the effect, disabled controls included; the switch then
        // uses just those that apply.
        const int effect = m_effect->currentIndex();
        const double amount = m_amount->value();
        const int levels = m_levels->intValue();
        const int threshold = m_threshold->intValue();
        const im::Rgb colour = m_colour->rgb();
        // Only the local copies above are captured, not the page, so the function does not depend
        // on the page's lifetime.
        return [=](const cv::Mat &picture) {
            switch (effect) {
            case Sepia:
                return im::sepia(picture, amount);
            case Negative:
                return im::negative(picture);
            case Posterize:
                return im::posterize(picture, levels);
            case Threshold:
                return im::threshold(picture, threshold);
            case Colorize:
                return im::colorize(picture, { colour, amount });
            // Takes Greyscale, and also the index -1 that a combo box gives when nothing is
            // selected.
            default:
                return im::greyscale(picture);
            }
        };
    }

private:
    // Must agree with the switch in operation(): a control is enabled for exactly the effects that
    // read it. Greyscale and Negative take no settings, so they leave all four disabled.
    void enableControls()
    {
        const int effect = m_effect->currentIndex();
        m_amount->setEnabled(effect == Sepia || effect == Colorize);
        m_levels->setEnabled(effect == Posterize);
        m_threshold->setEnabled(effect == Threshold);
        m_colour->setEnabled(effect == Colorize);
    }

    QComboBox *m_effect;
    ValueControl *m_amount;
    ValueControl *m_levels;
    ValueControl *m_threshold;
    ColourButton *m_colour;
};

} // namespace

// As with the other factories here, the page is created with new and no pointer is kept, so it is
// the caller's to look after.
PreviewPage *makeContrastPage(PreviewPage::Translate translate)
{
    return new ContrastPage(std::move(translate));
}
PreviewPage *makeHsvPage(PreviewPage::Translate translate)
{
    // false selects the HSV model, and true below selects HSL.
    return new HuePage(false, std::move(translate));
}
PreviewPage *makeHslPage(PreviewPage::Translate translate)
{
    return new HuePage(true, std::move(translate));
}
PreviewPage *makeRgbPage(PreviewPage::Translate translate)
{
    return new RgbPage(std::move(translate));
}
PreviewPage *makeGammaPage(PreviewPage::Translate translate)
{
    return new GammaPage(std::move(translate));
}
PreviewPage *makeSharpenPage(PreviewPage::Translate translate)
{
    return new SharpenPage(std::move(translate));
}
PreviewPage *makeAutoEnhancePage(PreviewPage::Translate translate)
{
    return new AutoEnhancePage(std::move(translate));
}
PreviewPage *makeOtherColorPage(PreviewPage::Translate translate)
{
    return new OtherColorPage(std::move(translate));
}

} // namespace stillmark::editing
