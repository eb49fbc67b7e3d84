#include "formrecom.h"

#include "dialogsupport.h"
#include "ui_formrecom.h"

TFormRecom::TFormRecom(const LinkSettings &links, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormRecom)
    , m_links(links)
    , m_openUrl(desktopUrlOpener())
{
    m_ui->setupUi(this);
    setUpInfoDialog(this, 462, 286);
    for (QLabel *link : { m_ui->LabelKLite1, m_ui->LabelKLiteMega }) {
        styleLinkLabel(link, false);
        link->installEventFilter(this);
    }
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
    fitLinkLabel(m_ui->LabelKLite1);
    fitLinkLabel(m_ui->LabelKLiteMega);
    QDialog::showEvent(event);
}

void TFormRecom::LabelKLite1Click()
{
    m_openUrl(QUrl(m_links.codecPackPage));
}

void TFormRecom::LabelKLiteMegaClick()
{
    m_openUrl(QUrl(m_links.codecMegaPage));
}
