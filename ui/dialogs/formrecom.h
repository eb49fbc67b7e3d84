#pragma once

#include <array>

#include <QDialog>

#include "links.h"

namespace Ui
{
class FormRecom;
}

/**
 * The Recommendations dialog: what encrypted discs need here (whether the decryption library
 * is present, a link to the distribution's package that adds it and one to the help on
 * encrypted discs), then restart the program. A click on a link opens its page through the URL
 * opener (the desktop's by default); a refusal is ignored. Filled completely by the constructor, so the
 * caller translates it afterwards; laid out for the translated texts and the window's reading
 * direction when shown. GUI thread only.
 */
class TFormRecom : public QDialog
{
    Q_OBJECT

public:
    TFormRecom(const LinkSettings &links, bool decryptionLibraryPresent, QWidget *parent = nullptr);
    ~TFormRecom() override;

    void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LabelKLite1Click();
    void LabelKLiteMegaClick();
    /// The two links and the "or" between them, fitted to their (translated) texts.
    void placeCodecRow();

    Ui::FormRecom *m_ui;
    /// The designed left edges of the codec row's labels, and the designed width of "or".
    std::array<int, 3> m_rowX {};
    int m_orWidth = 0;
    LinkSettings m_links;
    UrlOpener m_openUrl;
};
