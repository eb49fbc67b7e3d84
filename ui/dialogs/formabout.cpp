/*
 * Builds the About dialog around a picture painted in code, so no image file is needed for it. The
 * constructor fills the labels and installs the dialog as event filter on the two link labels;
 * eventFilter() turns their clicks into addresses for m_openUrl. Widths and reading direction are
 * settled in showEvent(), because the caller changes the texts after construction.
 */
#include "formabout.h"

#include <QDate>
#include <QLinearGradient>
#include <QPainter>

#include "dialogsupport.h"
#include "readingdirection.h"
#include "ui_formabout.h"

namespace
{

// The product picture: a strip of film whose middle frame is lifted out as a still.
QPixmap productPicture(const QSize &size)
{
    // A new pixmap has undefined contents; the gradient below covers it whole.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(22, 38, 74));
    sky.setColorAt(1.0, QColor(8, 12, 28));
    painter.fillRect(picture.rect(), sky);

    // Everything is placed relative to the strip: for a height of 150 it starts at row 25 and is
    // 60 high, which leaves 30 for the frames.
    const int stripTop = size.height() / 6;
    const int stripHeight = size.height() * 2 / 5;
    painter.fillRect(0, stripTop, size.width(), stripHeight, QColor(30, 30, 30));
    painter.setBrush(QColor(210, 210, 200));
    painter.setPen(Qt::NoPen);
    // Holes are 9 wide at a step of 18, so gaps equal holes. They take rows 4 to 10 from either
    // edge of the strip, clear of the frames.
    for (int x = 6; x < size.width(); x += 18) {
        painter.drawRoundedRect(x, stripTop + 4, 9, 7, 2, 2);
        painter.drawRoundedRect(x, stripTop + stripHeight - 11, 9, 7, 2, 2);
    }
    const int frameWidth = size.width() / 4;
    // 15 rows are kept above and 15 below the frames for the holes.
    const int frameHeight = stripHeight - 30;
    for (int i = 0; i < 4; ++i) {
        QLinearGradient scene(0, stripTop + 15, 0, stripTop + 15 + frameHeight);
        scene.setColorAt(0.0, QColor(90, 140, 190));
        scene.setColorAt(0.7, QColor(120, 160, 90));
        scene.setColorAt(1.0, QColor(70, 100, 50));
        painter.setBrush(scene);
        painter.drawRect(6 + i * (frameWidth + 2), stripTop + 15, frameWidth - 10, frameHeight);
    }

    // The lifted still: a white-bordered print, tilted, over the second frame.
    painter.save();
    // Moving the origin to the middle of the print makes the rotation turn it about its own
    // centre; negative degrees tilt it counter-clockwise. What follows is painted back to front:
    // shadow, paper, photo, disc.
    painter.translate(size.width() * 0.38, stripTop + stripHeight * 0.55);
    painter.rotate(-8);
    const QRectF print(-frameWidth * 0.7, -frameHeight * 0.7, frameWidth * 1.4, frameHeight * 1.4);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRect(print.translated(4, 5));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawRect(print);
    QLinearGradient still(0, print.top(), 0, print.bottom());
    still.setColorAt(0.0, QColor(110, 170, 230));
    still.setColorAt(0.65, QColor(150, 200, 110));
    still.setColorAt(1.0, QColor(80, 120, 60));
    painter.setBrush(still);
    // Leaves the paper showing as a border of 6 on each side.
    const QRectF photo = print.adjusted(6, 6, -6, -6);
    painter.drawRect(photo);
    painter.setBrush(QColor(255, 220, 120));
    painter.drawEllipse(QPointF(photo.right() - photo.width() * 0.25, photo.top() + photo.height() * 0.28),
        photo.height() * 0.12, photo.height() * 0.12);
    // Ends the shift and tilt, which would otherwise apply to the title as well.
    painter.restore();

    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(size.height() / 5);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(240, 240, 240));
    // The space left under the strip, ending 14 short of the right edge.
    const QRect textArea(0, stripTop + stripHeight + 4, size.width() - 14, size.height() - stripTop - stripHeight - 8);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Stillmark"));
    return picture;
}

} // namespace

TFormAbout::TFormAbout(const QString &versionText, const LinkSettings &links, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui::FormAbout)
    , m_versionText(versionText)
    , m_links(links)
    , m_openUrl(desktopUrlOpener())
{
    m_ui->setupUi(this);
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // back, so the window offers no close button of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setUpInfoDialog(this, 373, 505);

    m_ui->Image1->setPixmap(productPicture(m_ui->Image1->size()));
    m_ui->Label4->setText(versionText);
    // The form's text must end where the year belongs, as the year is simply appended.
    m_ui->Label5->setText(m_ui->Label5->text() + QString::number(QDate::currentDate().year()));
    m_ui->Label7->setText(links.homePage);
    m_ui->Label9->setText(links.supportMail);
    // A QLabel has no clicked signal, so the dialog watches the events of both labels instead.
    for (QLabel *link : { m_ui->Label7, m_ui->Label9 }) {
        styleLinkLabel(link, true);
        link->installEventFilter(this);
    }
    connect(m_ui->BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TFormAbout::~TFormAbout()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete m_ui;
}

void TFormAbout::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

// Returning true ends the handling of a link click; other events go on to the label as usual.
bool TFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->Label7 && isLinkClick(m_ui->Label7, event)) {
        Label7Click();
        return true;
    }
    if (watched == m_ui->Label9 && isLinkClick(m_ui->Label9, event)) {
        Label9Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::showEvent(QShowEvent *event)
{
    // Fitted at each show, when the final text and font are known, and before the placing, so that
    // it works with the new widths.
    fitLinkLabel(m_ui->Label7);
    fitLinkLabel(m_ui->Label9);
    // The label pairs are placed by hand: a right-to-left language reads them from the right.
    placeForDirection(m_ui->Panel2);
    QDialog::showEvent(event);
}

void TFormAbout::Label7Click()
{
    m_openUrl(homePageUrl(m_links, m_versionText));
}

void TFormAbout::Label9Click()
{
    m_openUrl(supportMailUrl(m_links, m_versionText));
}
