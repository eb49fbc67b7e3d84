/*
 * Builds five pages of picture effects, each a set of controls joined to a filter from the imaging
 * code. A page makes its controls in its constructor; operation() later reads them and returns a
 * function holding plain copies of the values, so moving a control afterwards does not alter an
 * operation already handed out. The user filter page has spin boxes of its own and wires them to
 * the page's changed signal itself.
 */
#include "effectpages.h"

#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include "effects.h"
#include "filters.h"
#include "geometry.h"
#include "pagecontrols.h"

namespace stillmark::editing
{

namespace im = stillmark::imaging;

namespace
{

// Weights are stored row by row for the full 5 x 5 grid whatever the size, so the middle one is
// index 12. The divisor equals the sum of the weights (9 for Blur, 256 for the Gaussian) except in
// Edges, where the sum is 0 and the divisor 1.
struct KernelPreset
{
    const char *name;
    int size;
    std::array<int, 25> weights;
    int divisor;
};

// 3 x 3 presets fill the middle of the 5 x 5 grid.
const KernelPreset presets[] = {
    { "Identity", 3, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 1 },
    { "Blur", 3, { 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 }, 9 },
    { "Sharpen", 3, { 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0 }, 1 },
    { "Edges", 3, { 0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0 }, 1 },
    { "Emboss", 3, { 0, 0, 0, 0, 0, 0, -2, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0 }, 1 },
    { "Gaussian 5 x 5", 5, { 1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1 },
        256 },
};

// Presets only fill in the boxes. operation() reads the boxes and not the preset choice, so
// weights can be changed by hand after a preset is picked.
class UserFilterPage : public PreviewPage
{
public:
    explicit UserFilterPage(Translate translate)
        : PreviewPage(QStringLiteral("User filter"), "peUserFilt", std::move(translate))
    {
        QStringList names;
        // The names go in table order, because usePreset takes the choice's index as an index into
        // presets.
        for (const KernelPreset &preset : presets)
            names << QString::fromLatin1(preset.name);
        m_preset = addChoice("ComboPreset", QStringLiteral("Preset"), names);
        m_size = addChoice("ComboSize", QStringLiteral("Kernel"), { QStringLiteral("3 x 3"), QStringLiteral("5 x 5") });
        auto *grid = new QWidget(this);
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 25; ++i) {
            auto *weight = new QSpinBox(grid);
            weight->setRange(-99, 99);
            // Names count rows and columns from 1: i = 7 is row 1, column 2, and becomes Weight23.
            weight->setObjectName(QStringLiteral("Weight%1%2").arg(i / 5 + 1).arg(i % 5 + 1));
            layout->addWidget(weight, i / 5, i % 5);
            connect(weight, &QSpinBox::valueChanged, this, &PreviewPage::changed);
            m_weights[i] = weight;
        }
        addRow("KernelGrid", QStringLiteral("Weights"), grid);
        m_divisor = new QSpinBox(this);
        m_divisor->setRange(-9999, 9999);
        addRow("EditDivisor", QStringLiteral("Divisor"), m_divisor);
        m_bias = new QSpinBox(this);
        m_bias->setRange(-255, 255);
        addRow("EditBias", QStringLiteral("Bias"), m_bias);
        for (QSpinBox *box : { m_divisor, m_bias })
            connect(box, &QSpinBox::valueChanged, this, &PreviewPage::changed);
        connect(m_preset, &QComboBox::currentIndexChanged, this, &UserFilterPage::usePreset);
        connect(m_size, &QComboBox::currentIndexChanged, this, &UserFilterPage::enableGrid);
        // Spin boxes start at 0, so without this the page would open with an all-zero kernel and a
        // zero divisor. It comes last because it writes to the controls made above.
        usePreset(0);
    }
    Operation operation() const override
    {
        im::KernelParams params;
        params.size = m_size->currentIndex() == 1 ? 5 : 3;
        params.weights.clear();
        // A 3 x 3 kernel starts at row 1, column 1 and reads indices 6 to 8, 11 to 13 and 16 to
        // 18. Values in the outer boxes are left out.
        const int first = params.size == 5 ? 0 : 1;
        for (int row = first; row < first + params.size; ++row)
            for (int column = first; column < first + params.size; ++column)
                params.weights.push_back(m_weights[row * 5 + column]->value());
        params.divisor = m_divisor->value();
        params.bias = m_bias->value();
        return [params](const cv::Mat &picture) { return im::userFilter(picture, params); };
    }

private:
    // Copies a preset into the controls, then reports the change. The index is used unchecked, so
    // it must name an entry of presets.
    void usePreset(int index)
    {
        const KernelPreset &preset = presets[index];
        {
            // One change, not twenty-seven.
            const QSignalBlocker quiet(this);
            // The blocker silences the page's own signals, not those of its controls, so a change
            // of size still runs enableGrid from here.
            m_size->setCurrentIndex(preset.size == 5 ? 1 : 0);
            for (int i = 0; i < 25; ++i)
                m_weights[i]->setValue(preset.weights[i]);
            m_divisor->setValue(preset.divisor);
            m_bias->setValue(0);
        }
        // An unchanged size sends no signal, as when one 3 x 3 preset follows another, so the grid
        // is set here in any case.
        enableGrid();
        emit changed();
    }
    // For a 3 x 3 kernel only the nine middle boxes stay enabled. The other sixteen keep their
    // values, so going back to 5 x 5 by hand finds them again.
    void enableGrid()
    {
        const bool five = m_size->currentIndex() == 1;
        for (int i = 0; i < 25; ++i) {
            const int row = i / 5;
            const int column = i % 5;
            m_weights[i]->setEnabled(five || (row > 0 && row < 4 && column > 0 && column < 4));
        }
    }

    QComboBox *m_preset = nullptr;
    QComboBox *m_size = nullptr;
    std::array<QSpinBox *, 25> m_weights {};
    QSpinBox *m_divisor = nullptr;
    QSpinBox *m_bias = nullptr;
};

// The member initialisers run in the order the fields are declared, so moving a field changes the
// order of the addValue calls. The same holds for the pages below.
class BumpMapPage : public PreviewPage
{
public:
    explicit BumpMapPage(Translate translate)
        : PreviewPage(QStringLiteral("Bump map"), "peBumpMap", std::move(translate))
        , m_azimuth(addValue("Azimuth", QStringLiteral("Light direction"), 0, 359, 135))
        , m_elevation(addValue("Elevation", QStringLiteral("Light height"), 1, 90, 45))
        , m_depth(addValue("Depth", QStringLiteral("Depth"), 0, 20, 3, 10))
    { }
    Operation operation() const override
    {
        const im::BumpParams params { m_azimuth->value(), m_elevation->value(), m_depth->value() };
        return [params](const cv::Mat &picture) { return im::bumpMap(picture, params); };
    }

private:
    ValueControl *m_azimuth;
    ValueControl *m_elevation;
    ValueControl *m_depth;
};

// The centre is held as percentages, so the picture's size is needed only to turn a position on
// the source into a percentage.
class LensPage : public PreviewPage
{
public:
    explicit LensPage(Translate translate)
        : PreviewPage(QStringLiteral("Lens"), "peLens", std::move(translate))
        , m_strength(addValue("Strength", QStringLiteral("Strength"), -100, 100, 30))
        , m_centreX(addValue("CenterX", QStringLiteral("Centre x, %"), 0, 100, 50))
        , m_centreY(addValue("CenterY", QStringLiteral("Centre y, %"), 0, 100, 50))
    { }
    void setSource(const cv::Mat &source) override { m_size = source.size(); }
    // A click on the source puts the centre there.
    void sourceDragged(const QRect &rectangle, bool) override
    {
        // Below two pixels the divisor, width - 1 or height - 1, would not be positive. This also
        // covers a drag before setSource, when the size is still 0 x 0.
        if (m_size.width < 2 || m_size.height < 2)
            return;
        // Dividing by width - 1 lets the last pixel reach 100 %: in a picture 201 wide, x = 50
        // gives 25 and x = 200 gives 100. A dragged rectangle counts by its middle.
        m_centreX->setValue(std::round(rectangle.center().x() * 100.0 / (m_size.width - 1)));
        m_centreY->setValue(std::round(rectangle.center().y() * 100.0 / (m_size.height - 1)));
    }
    Operation operation() const override
    {
        // The filter gets the centre as fractions, 25 % as 0.25, but the strength just as the
        // control holds it.
        const im::LensParams params { m_strength->value(), m_centreX->value() / 100.0, m_centreY->value() / 100.0 };
        return [params](const cv::Mat &picture) { return im::lens(picture, params); };
    }

private:
    ValueControl *m_strength;
    ValueControl *m_centreX;
    ValueControl *m_centreY;
    cv::Size m_size;
};

class MorphPage : public PreviewPage
{
public:
    explicit MorphPage(Translate translate)
        : PreviewPage(QStringLiteral("Morph filters"), "peMorph", std::move(translate))
        , m_operation(addChoice("ComboOperation", QStringLiteral("Filter"),
              { QStringLiteral("Erode"), QStringLiteral("Dilate"), QStringLiteral("Opening"),
                  QStringLiteral("Closing") }))
        , m_size(addValue("KernelSize", QStringLiteral("Size"), 3, 21, 3))
    {
        // Neighbourhoods have a middle pixel: odd sizes only.
        m_size->slider()->setSingleStep(2);
        m_size->slider()->setPageStep(2);
        m_size->box()->setSingleStep(2);
    }
    Operation operation() const override
    {
        // The index is cast straight to MorphOperation, so the list of names must keep the enum's
        // order. Steps of 2 alone do not rule out an even value; setting the lowest bit raises 4
        // to 5 and leaves 5 alone.
        const im::MorphParams params { static_cast<im::MorphOperation>(m_operation->currentIndex()),
            m_size->intValue() | 1 };
        return [params](const cv::Mat &picture) { return im::morph(picture, params); };
    }

private:
    QComboBox *m_operation;
    ValueControl *m_size;
};

class OtherEffectsPage : public PreviewPage
{
public:
    // Values follow the order of the names given to ComboEffect, whose index is compared with them
    // directly. A new effect must go in at the same place in both.
    enum Effect
    {
        Blur,
        MotionBlur,
        Noise,
        Edges,
        OilPaint,
        Emboss,
    };

    explicit OtherEffectsPage(Translate translate)
        : PreviewPage(QStringLiteral("Other Effects"), "peOtherEffects", std::move(translate))
        , m_effect(addChoice("ComboEffect", QStringLiteral("Effect"),
              { QStringLiteral("Blur"), QStringLiteral("Motion blur"), QStringLiteral("Noise"),
                  QStringLiteral("Edge detection"), QStringLiteral("Oil paint"), QStringLiteral("Emboss") }))
        , m_radius(addValue("BlurRadius", QStringLiteral("Radius"), 0.1, 20, 2, 10))
        , m_length(addValue("Length", QStringLiteral("Length"), 1, 99, 15))
        , m_angle(addValue("Angle", QStringLiteral("Angle, degrees"), -180, 180, 0))
        , m_amount(addValue("Amount", QStringLiteral("Amount"), 0, 100, 20))
        , m_grain(addCheck("CheckGrain", QStringLiteral("Same in every channel"), false))
        , m_brush(addValue("Brush", QStringLiteral("Brush size"), 1, 6, 3))
        , m_levels(addValue("Levels", QStringLiteral("Number of levels"), 2, 64, 20))
    {
        connect(m_effect, &QComboBox::currentIndexChanged, this, &OtherEffectsPage::enableControls);
        enableControls();
    }
    Operation operation() const override
    {
        const int effect = m_effect->currentIndex();
        const double radius = m_radius->value();
        const im::MotionBlurParams motion { m_length->intValue(), m_angle->value() };
        const im::NoiseParams noise { m_amount->value(), m_grain->isChecked(), 1 };
        const im::OilParams oil { m_brush->intValue(), m_levels->intValue() };
        // Only local copies are named inside, so the function holds no pointer to the page and
        // does not read its widgets when it runs.
        return [=](const cv::Mat &picture) {
            switch (effect) {
            case MotionBlur:
                return im::motionBlur(picture, motion);
            case Noise:
                return im::addNoise(picture, noise);
            case Edges:
                return im::detectEdges(picture);
            case OilPaint:
                return im::oilPaint(picture, oil);
            case Emboss:
                return im::emboss(picture);
            // Takes Blur as well as -1, the index of a combo box with nothing chosen.
            default:
                return im::blur(picture, radius);
            }
        };
    }

private:
    // Edge detection and emboss take no settings, so they turn off all seven controls.
    void enableControls()
    {
        const int effect = m_effect->currentIndex();
        m_radius->setEnabled(effect == Blur);
        m_length->setEnabled(effect == MotionBlur);
        m_angle->setEnabled(effect == MotionBlur);
        m_amount->setEnabled(effect == Noise);
        m_grain->setEnabled(effect == Noise);
        m_brush->setEnabled(effect == OilPaint);
        m_levels->setEnabled(effect == OilPaint);
    }

    QComboBox *m_effect;
    ValueControl *m_radius;
    ValueControl *m_length;
    ValueControl *m_angle;
    ValueControl *m_amount;
    QCheckBox *m_grain;
    ValueControl *m_brush;
    ValueControl *m_levels;
};

} // namespace

// This maker and those below pass no parent, so the caller must give the page one or delete it.
PreviewPage *makeUserFilterPage(PreviewPage::Translate translate)
{
    return new UserFilterPage(std::move(translate));
}
PreviewPage *makeBumpMapPage(PreviewPage::Translate translate)
{
    return new BumpMapPage(std::move(translate));
}
PreviewPage *makeLensPage(PreviewPage::Translate translate)
{
    return new LensPage(std::move(translate));
}
PreviewPage *makeMorphPage(PreviewPage::Translate translate)
{
    return new MorphPage(std::move(translate));
}
PreviewPage *makeOtherEffectsPage(PreviewPage::Translate translate)
{
    return new OtherEffectsPage(std::move(translate));
}

} // namespace stillmark::editing
