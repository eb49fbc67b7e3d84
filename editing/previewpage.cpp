/*
 * Gives effect pages their common form: each control's add function creates it, puts it in a row
 * through addRow and links its change signal to the page's changed. Controls get their first
 * values before that link, so setting those emits no changed. Rows appear in the order of the
 * calls.
 */
#include "previewpage.h"

#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "pagecontrols.h"

PreviewPage::PreviewPage(const QString &caption, const char *name, Translate translate, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_translate(std::move(translate))
    , m_form(new QFormLayout(this))
{
    setObjectName(QString::fromLatin1(name));
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

void PreviewPage::addRow(const char *name, const QString &caption, QWidget *field)
{
    field->setObjectName(QString::fromLatin1(name));
    // A check box carries its own text, so it comes without a caption and spans both columns.
    if (caption.isEmpty()) {
        m_form->addRow(field);
        return;
    }
    auto *label = new QLabel(caption, this);
    // A value added as "Angle" arrives here as "EditAngle", so its label becomes "LabelEditAngle".
    label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(name));
    label->setBuddy(field);
    m_form->addRow(label, field);
}

ValueControl *PreviewPage::addValue(
    const char *name, const QString &caption, double minimum, double maximum, double value, int scale)
{
    auto *control = new ValueControl(minimum, maximum, value, scale, this);
    // The caption pass takes a component's name for one more text: "Contrast" would be
    // renamed to its translation. The prefix keeps names and captions apart.
    addRow(("Edit" + std::string(name)).c_str(), caption, control);
    connect(control, &ValueControl::valueChanged, this, &PreviewPage::changed);
    return control;
}

QComboBox *PreviewPage::addChoice(const char *name, const QString &caption, const QStringList &items)
{
    auto *box = new QComboBox(this);
    // Each item shows the translated text and keeps the untranslated one as its data.
    for (const QString &item : items)
        box->addItem(tr(item), item);
    addRow(name, caption, box);
    connect(box, &QComboBox::currentIndexChanged, this, &PreviewPage::changed);
    return box;
}

QCheckBox *PreviewPage::addCheck(const char *name, const QString &caption, bool checked)
{
    auto *box = new QCheckBox(caption, this);
    box->setChecked(checked);
    addRow(name, QString(), box);
    connect(box, &QCheckBox::toggled, this, &PreviewPage::changed);
    return box;
}

ColourButton *PreviewPage::addColour(const char *name, const QString &caption, const QColor &colour)
{
    auto *button = new ColourButton(colour, this);
    addRow(name, caption, button);
    // colourChanged comes even when the same colour is picked again, so changed does too.
    connect(button, &ColourButton::colourChanged, this, &PreviewPage::changed);
    return button;
}
