#pragma once

#include <QDialog>

#include "links.h"

namespace Ui
{
class FormRecom;
}

/**
 * The Recommendations dialog: install current video codecs (two download links), then restart
 * the program. A click on a link opens its download page through the URL opener (the
 * desktop's by default); a refusal is ignored. Filled completely by the constructor, so the
 * caller translates it afterwards. GUI thread only.
 */
class TFormRecom : public QDialog
{
    Q_OBJECT

public:
    explicit TFormRecom(const LinkSettings &links, QWidget *parent = nullptr);
    ~TFormRecom() override;

    void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LabelKLite1Click();
    void LabelKLiteMegaClick();

    Ui::FormRecom *m_ui;
    LinkSettings m_links;
    UrlOpener m_openUrl;
};
