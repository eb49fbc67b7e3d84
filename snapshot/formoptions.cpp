#include "formoptions.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "capture.h"
#include "fonts.h"
#include "imageformats.h"
#include "readingdirection.h"
#include "ui_formoptions.h"

TFormOptions::TFormOptions(SnapshotOptions &options, bool &useSkin, Translate translate, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormOptions)
    , m_options(options)
    , m_useSkin(useSkin)
    , m_translate(std::move(translate))
{
    m_ui->setupUi(this);
    setFont(arialPixels(13));
    for (QLabel *label : { m_ui->LabelPath, m_ui->LabelFileType, m_ui->LabelFileName })
        label->setFont(arialPixels(14));
    setFixedSize(682, 415);
    for (const auto &format : stillmark::formatTable())
        m_ui->ComboBox1->addItem(
            QString::fromUtf8(format.caption.data(), static_cast<qsizetype>(format.caption.size())));
    m_ui->RadioGroupGeom->setItems({ QStringLiteral("As Is"), QStringLiteral("4 : 3"), QStringLiteral("16 : 9"),
        QStringLiteral("47 : 20"), QStringLiteral("Disc aspect") });
    m_ui->RadioGroupGeom->setItemIndex(0);
    m_ui->BitBtn2->setAutoDefault(false);
    connect(m_ui->RadioManually, &QRadioButton::clicked, this, &TFormOptions::RadioManuallyClick);
    connect(m_ui->RadioAuto, &QRadioButton::clicked, this, &TFormOptions::RadioManuallyClick);
    connect(m_ui->BtnOk, &QPushButton::clicked, this, [this] {
        BtnOkClick();
        accept();
    });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormOptions::~TFormOptions()
{
    delete m_ui;
}

void TFormOptions::showEvent(QShowEvent *event)
{
    FormShow();
    // Laid out by hand: a right-to-left language reads the dialog from the right.
    for (QWidget *container : std::initializer_list<QWidget *> { this, m_ui->GroupBox1, m_ui->GroupBox2 })
        placeForDirection(container);
    QDialog::showEvent(event);
}

QString TFormOptions::extensionOfCaption(const QString &caption)
{
    const qsizetype close = caption.indexOf(QLatin1Char(')'));
    return caption.mid(1, close < 1 ? -1 : close - 1).toLower();
}

void TFormOptions::FormShow()
{
    m_ui->RadioManually->setChecked(m_options.SaveMode);
    m_ui->RadioAuto->setChecked(!m_options.SaveMode);
    RadioManuallyClick();
    m_ui->JvDirectoryEdit1->setText(m_options.Path);
    m_ui->JvDirectoryEdit1->setToolTip(m_options.Path);
    // Lower-cased for good, even when the dialog is cancelled.
    m_options.Extension = m_options.Extension.toLower();
    int chosen = 0;
    for (int i = 0; i < m_ui->ComboBox1->count(); ++i) {
        if (extensionOfCaption(m_ui->ComboBox1->itemText(i)) == m_options.Extension)
            chosen = i;
    }
    m_ui->ComboBox1->setCurrentIndex(chosen);
    m_ui->EditSaveName->setText(m_options.SaveName);
    m_ui->BoxFlipVert->setChecked(m_options.FlipVert);
    m_ui->BoxFlipHor->setChecked(m_options.FlipHor);
    m_ui->EditBox->setChecked(m_options.NeedEdit);
    QStringList items = m_ui->RadioGroupGeom->items();
    for (QString &item : items) {
        if (item == QLatin1String("As Is") || item == QLatin1String("Disc aspect"))
            item = m_translate(item);
    }
    m_ui->RadioGroupGeom->setItems(items);
    // Values past the choices have always shown the widest ratio; "Disc aspect" came later
    // and answers to its own value only.
    m_ui->RadioGroupGeom->setItemIndex(
        m_options.Geometry > Snapshot::DiscAspectGeometry ? Snapshot::DiscAspectGeometry - 1 : m_options.Geometry);
    m_ui->CheckBoxSkin->setChecked(m_useSkin);
}

void TFormOptions::RadioManuallyClick()
{
    const bool automatic = !m_ui->RadioManually->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *> { m_ui->LabelFileName, m_ui->EditSaveName, m_ui->LabelPath,
             m_ui->JvDirectoryEdit1, m_ui->LabelFileType, m_ui->ComboBox1 })
        control->setEnabled(automatic);
}

void TFormOptions::BtnOkClick()
{
    m_options.SaveMode = m_ui->RadioManually->isChecked();
    // The same separator rule as the settings: a "/" unless empty or already there.
    m_options.Path = withTrailingSeparator(m_ui->JvDirectoryEdit1->text());
    m_options.Extension = extensionOfCaption(m_ui->ComboBox1->currentText());
    m_options.ExtenInd = m_ui->ComboBox1->currentIndex() + 1;
    m_options.SaveName = m_ui->EditSaveName->text();
    m_options.FlipVert = m_ui->BoxFlipVert->isChecked();
    m_options.FlipHor = m_ui->BoxFlipHor->isChecked();
    m_options.NeedEdit = m_ui->EditBox->isChecked();
    m_options.Geometry = m_ui->RadioGroupGeom->itemIndex();
    m_useSkin = m_ui->CheckBoxSkin->isChecked();
}
