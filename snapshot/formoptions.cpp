/*
 * Runs the options dialog on values that belong to the caller. Each showing starts with FormShow
 * copying the options into the controls; OK copies them back through BtnOkClick, while Cancel
 * leaves them as they were except for the lower-cased extension. File types are tied to their row
 * in the format table rather than to the caption shown, so translating the captions does not
 * disturb the choice. A new option therefore needs a line in both FormShow and BtnOkClick.
 */
#include "formoptions.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "capture.h"
#include "fonts.h"
#include "imageformats.h"
#include "readingdirection.h"
#include "ui_formoptions.h"

namespace
{
// Gives the caption as the table has it, before any translation. It is a string view, so the
// length is passed along rather than relying on a closing zero.
QString designedTypeCaption(std::size_t row)
{
    const std::string_view caption = stillmark::formatTable()[row].caption;
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}
}

// The options and useSkin are kept as references and written on OK, so both must outlive the
// dialog.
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
    // Rows go in table order, which extensionAt and translateTypeCaptions rely on to match a row
    // with its type.
    for (std::size_t row = 0; row < stillmark::formatTable().size(); ++row)
        m_ui->ComboBox1->addItem(designedTypeCaption(row));
    // The position of a choice is the number stored in Geometry, so reordering these would change
    // what stored values mean.
    m_ui->RadioGroupGeom->setItems({ QStringLiteral("As Is"), QStringLiteral("4 : 3"), QStringLiteral("16 : 9"),
        QStringLiteral("47 : 20"), QStringLiteral("Disc aspect") });
    m_ui->RadioGroupGeom->setItemIndex(0);
    // Keeps Enter from pressing the reject button when that button has the focus.
    m_ui->BitBtn2->setAutoDefault(false);
    connect(m_ui->RadioManually, &QRadioButton::clicked, this, &TFormOptions::RadioManuallyClick);
    connect(m_ui->RadioAuto, &QRadioButton::clicked, this, &TFormOptions::RadioManuallyClick);
    // The options are written before accept() ends the dialog, so the caller finds them filled in.
    connect(m_ui->BtnOk, &QPushButton::clicked, this, [this] {
        BtnOkClick();
        accept();
    });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after setFixedSize because rect() supplies the half width and height to centre by.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormOptions::~TFormOptions()
{
    // This object only holds pointers to the widgets; the widgets are children of the dialog and
    // are deleted with it.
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
    // Drops the first character and stops before the ")": in "(BMP) Bitmap" that is at 4, so three
    // characters from 1 give "bmp". Without a ")" everything after the first character is taken.
    return caption.mid(1, close < 1 ? -1 : close - 1).toLower();
}

QString TFormOptions::extensionAt(int row) const
{
    // A row's type is its position in the table, whatever its caption says in the language
    // shown; only rows a language file added beyond the table have nothing but their caption.
    if (row >= 0 && static_cast<std::size_t>(row) < stillmark::formatTable().size())
        return extensionOfCaption(designedTypeCaption(static_cast<std::size_t>(row)));
    return extensionOfCaption(m_ui->ComboBox1->itemText(row));
}

void TFormOptions::translateTypeCaptions()
{
    // As with "As Is": a caption a language file has already replaced by its path is kept.
    const int rows = std::min(m_ui->ComboBox1->count(), static_cast<int>(stillmark::formatTable().size()));
    for (int row = 0; row < rows; ++row) {
        const QString designed = designedTypeCaption(static_cast<std::size_t>(row));
        // A caption translated at an earlier showing no longer equals the designed one, so it is
        // not translated twice.
        if (m_ui->ComboBox1->itemText(row) == designed)
            m_ui->ComboBox1->setItemText(row, m_translate(designed));
    }
}

void TFormOptions::FormShow()
{
    m_ui->RadioManually->setChecked(m_options.SaveMode);
    m_ui->RadioAuto->setChecked(!m_options.SaveMode);
    // setChecked does not emit clicked, so the enabled state has to be brought in line here.
    RadioManuallyClick();
    m_ui->JvDirectoryEdit1->setText(m_options.Path);
    m_ui->JvDirectoryEdit1->setToolTip(m_options.Path);
    // Lower-cased for good, even when the dialog is cancelled.
    m_options.Extension = m_options.Extension.toLower();
    translateTypeCaptions();
    // The first row stands in when no type has the stored extension; where several rows share it,
    // the last one wins.
    int chosen = 0;
    for (int i = 0; i < m_ui->ComboBox1->count(); ++i) {
        if (extensionAt(i) == m_options.Extension)
            chosen = i;
    }
    m_ui->ComboBox1->setCurrentIndex(chosen);
    m_ui->EditSaveName->setText(m_options.SaveName);
    m_ui->BoxFlipVert->setChecked(m_options.FlipVert);
    m_ui->BoxFlipHor->setChecked(m_options.FlipHor);
    m_ui->EditBox->setChecked(m_options.NeedEdit);
    m_ui->CheckBoxSource->setChecked(m_options.RecordSource);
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

// Serves both radio buttons and FormShow, so it reads the current state instead of relying on
// which button was clicked.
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
    m_options.Extension = extensionAt(m_ui->ComboBox1->currentIndex());
    // Counts from 1, unlike the combo box: its row 0 is stored as 1.
    m_options.ExtenInd = m_ui->ComboBox1->currentIndex() + 1;
    m_options.SaveName = m_ui->EditSaveName->text();
    m_options.FlipVert = m_ui->BoxFlipVert->isChecked();
    m_options.FlipHor = m_ui->BoxFlipHor->isChecked();
    m_options.NeedEdit = m_ui->EditBox->isChecked();
    m_options.RecordSource = m_ui->CheckBoxSource->isChecked();
    m_options.Geometry = m_ui->RadioGroupGeom->itemIndex();
    m_useSkin = m_ui->CheckBoxSkin->isChecked();
}
