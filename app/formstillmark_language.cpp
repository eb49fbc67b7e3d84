// The main window's language: its files, the Language menu, and the one way the window is put
// into a language, at start-up and on every switch.
#include "formstillmark.h"

#include <exception>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

#include "application.h"
#include "datafolders.h"
#include "glyphs.h"
#include "qtreflection.h"
#include "ui_formstillmark.h"

namespace
{
QString g_languageFolder;

// Reading falls back to the installed files; what the program writes stays in languageFolder().
QStringList languageReadFolders()
{
    return g_languageFolder.isEmpty() ? dataFolders() : QStringList { g_languageFolder };
}
}

QString TForm_Stillmark::TranslateMessage(const QString &text) const
{
    return LangChanger1.TranslateMessage(text);
}

QString TForm_Stillmark::languageFilePath() const
{
    const QString &name = Settings.Language;
    const QString folder = dataFolderWith(
        [&name](const QString &candidate) { return QFileInfo(::languageFilePath(candidate, name)).isFile(); },
        languageReadFolders());
    return ::languageFilePath(folder, name);
}

void TForm_Stillmark::prepareDialog(QWidget *dialog)
{
    LangChanger1.SetLangFile(languageFilePath());
    LangChanger1.TranslateForm(stillmark::i18n::reflectWindow(dialog));
}

void TForm_Stillmark::BuildLanguageMenu()
{
    // A language beside the program comes first and hides an installed one of the same name.
    QStringList names;
    for (const QString &folder : languageReadFolders()) {
        for (const QString &name : languageNames(folder)) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    for (const QString &name : names) {
        auto *item = new QAction(m_ui->Language1);
        stillmark::i18n::markRuntime(item);
        item->setText(name == Settings.Language ? QStringLiteral("+ ") + name : name);
        // The hint is the item's lasting record of its language.
        item->setStatusTip(name);
        item->setCheckable(true);
        item->setChecked(name == Settings.Language);
        const QPixmap flag = Glyphs::flag(name);
        if (!flag.isNull())
            item->setIcon(QIcon(flag));
        connect(item, &QAction::triggered, this, [this, item] { LanguageClick(item); });
        m_ui->Language1->addAction(item);
    }
}

void TForm_Stillmark::LanguageClick(QAction *item)
{
    QString name = item->text();
    name.remove(QStringLiteral("+ "));
    name.remove(QLatin1Char('&'));
    Settings.Language = name;
    const QString error = applyLanguage();
    for (QAction *other : m_ui->Language1->actions()) {
        const QString hint = other->statusTip();
        other->setText(hint == name ? QStringLiteral("+ ") + hint : hint);
        // A checkable item ticks itself when clicked; only the current language may stay ticked.
        other->setChecked(hint == name);
    }
    // A switch changes texts, directions and fonts only: the picture, the lists, the speed and
    // the player stay as they are; the buttons and the status line speak the new language.
    m_player->syncLook();
    if (m_statusText)
        m_ui->StatusBar1->setText(m_statusText());
    DrawRuler();
    saveSettings();
    if (!error.isEmpty())
        Application::showException(error);
}

QString TForm_Stillmark::applyLanguage()
{
    const stillmark::i18n::ReflectedObjectPtr window = stillmark::i18n::reflectWindow(this);
    m_designedTexts.restore(*window);
    m_qtTranslations.use(Settings.Language);
    LangChanger1.SetLangFile(languageFilePath());
    QString error;
    try {
        LangChanger1.TranslateForm(window);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    m_designedTexts.recordTranslated(*window);
    // Run-time items are no components: the translator never sees them.
    if (m_openDiscItem)
        m_openDiscItem->setText(TranslateMessage(QStringLiteral("Open ...")));
    // The program's language is the one a disc is asked for when none was chosen.
    applyStreamLanguages();
    UpdateStreamMenus(true);
    return error;
}

QString TForm_Stillmark::programFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString TForm_Stillmark::languageFolder()
{
    return g_languageFolder.isEmpty() ? programFolder() : g_languageFolder;
}

void TForm_Stillmark::setLanguageFolder(const QString &folder)
{
    g_languageFolder = folder;
}

void TForm_Stillmark::FormCreate()
{
    LangChanger1.SetWindowLister(stillmark::i18n::openWindows);
    const QString error = applyLanguage();
    // A refused entry must not stop the start: it is shown once the window can be.
    if (!error.isEmpty())
        QTimer::singleShot(0, this, [error] { Application::showException(error); });
}
