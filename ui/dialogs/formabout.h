#pragma once

#include <QDialog>

#include "links.h"

namespace Ui
{
class FormAbout;
}

/**
 * The About dialog: product picture, name, version, the maker's notice with the current year,
 * and the home-page and support links. A click on the home-page link opens the home page with
 * the version in its query; a click on the support link starts a mail to support whose subject
 * names the version. Addresses go to the URL opener (the desktop's by default); a refusal is
 * ignored. Filled completely by the constructor, so the caller translates it afterwards.
 * GUI thread only.
 */
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    TFormAbout(const QString &versionText, const LinkSettings &links, QWidget *parent = nullptr);
    ~TFormAbout() override;

    void setUrlOpener(UrlOpener opener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Label7Click();
    void Label9Click();

    Ui::FormAbout *m_ui;
    QString m_versionText;
    LinkSettings m_links;
    UrlOpener m_openUrl;
};
