#include "formrecom.h"

#include <algorithm>

#include "dialogsupport.h"
#include "readingdirection.h"
#include "ui_formrecom.h"

TFormRecom::TFormRecom(const LinkSettings &links, bool decryptionLibraryPresent, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormRecom)
    , m_links(links)
    , m_openUrl(desktopUrlOpener())
{
    m_ui->setupUi(this);
    setUpInfoDialog(this, 462, 286);
    // Set before the caller translates the dialog: both texts are keys of the language files.
    if (decryptionLibraryPresent)
        m_ui->Label1->setText(QStringLiteral("The decryption library libdvdcss is installed: encrypted DVDs can be "
                                             "played. Its package, or the help on encrypted discs:"));
    for (QLabel *link : { m_ui->LabelKLite1, m_ui->LabelKLiteMega }) {
        styleLinkLabel(link, false);
        link->installEventFilter(this);
    }
    m_rowX = { m_ui->LabelKLite1->x(), m_ui->Label2->x(), m_ui->LabelKLiteMega->x() };
    m_orWidth = m_ui->Label2->width();
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

TFormRecom::~TFormRecom()
{
    delete m_ui;
}

void TFormRecom::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

bool TFormRecom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->LabelKLite1 && isLinkClick(m_ui->LabelKLite1, event)) {
        LabelKLite1Click();
        return true;
    }
    if (watched == m_ui->LabelKLiteMega && isLinkClick(m_ui->LabelKLiteMega, event)) {
        LabelKLiteMegaClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRecom::showEvent(QShowEvent *event)
{
    placeCodecRow();
    // Laid out by hand: a right-to-left language reads the dialog from the right.
    for (QWidget *container : std::initializer_list<QWidget *> { this, m_ui->GroupBox1, m_ui->GroupBox2 })
        placeForDirection(container);
    QDialog::showEvent(event);
}

void TFormRecom::placeCodecRow()
{
    fitLinkLabel(m_ui->LabelKLite1);
    fitLinkLabel(m_ui->LabelKLiteMega);
    QLabel *orLabel = m_ui->Label2;
    orLabel->resize(std::max(m_orWidth, orLabel->sizeHint().width()), orLabel->height());
    // A label keeps its designed place unless the text before it comes closer than the design's
    // two blanks; then it moves along just far enough to keep them.
    const int gap = 2 * orLabel->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const std::array<QLabel *, 3> row { m_ui->LabelKLite1, orLabel, m_ui->LabelKLiteMega };
    int taken = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int x = i == 0 ? m_rowX[i] : std::max(m_rowX[i], taken + gap);
        // Where placeForDirection reads the left-to-right place it mirrors.
        row[i]->setProperty("stillmarkDesignedX", x);
        taken = x + row[i]->sizeHint().width();
    }
}

void TFormRecom::LabelKLite1Click()
{
    m_openUrl(QUrl(m_links.decryptionPackagePage));
}

void TFormRecom::LabelKLiteMegaClick()
{
    m_openUrl(QUrl(m_links.encryptedDiscsHelpPage));
}
