// Writes screenshots of the Editing dialog and of each of its preview pages with a changed
// setting into the folder given first, in the languages named after it (English and Arabic
// when none is named), so clipped or colliding texts can be seen. Run it under a real X server:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bin/stillmark_editing_shots shots English German

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "editingtesting.h"
#include "formedit.h"
#include "formpreviews.h"
#include "formstillmark.h"
#include "previewpage.h"
#include "windowtesting.h"

namespace
{
bool save(QWidget &widget, const QDir &folder, const QString &name)
{
    pumpFor(150);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    const bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir folder(args.value(1, QStringLiteral(".")));
    QDir().mkpath(folder.path());
    QStringList languages = args.mid(2);
    if (languages.isEmpty())
        languages = { QStringLiteral("English"), QStringLiteral("Arabic") };
    const QImage picture = stillmark::test::editingPicture();
    bool ok = true;
    for (const QString &language : languages) {
        QTemporaryDir home;
        {
            QSettings settings(home.filePath("user.conf"), QSettings::IniFormat);
            settings.setValue("Options/Language", language);
            settings.setValue("Options/FirstStart", 0);
        }
        TForm_Stillmark window(
            SettingsStore(home.filePath("user.conf"), home.filePath("machine.conf"), home.filePath("Pictures")));
        const auto translate = [&window](const QString &text) { return window.TranslateMessage(text); };
        const auto prepare = [&window](QWidget *dialog) { window.prepareDialog(dialog); };
        const QString tag = language.toLower();

        TFormEdit edit(translate, prepare, &window);
        prepare(&edit);
        edit.assign(picture, window.palette().color(QPalette::Button));
        edit.show();
        ok = save(edit, folder, "editing_" + tag) && ok;

        for (const auto set :
            { stillmark::editing::PreviewSet::ColorAdjust, stillmark::editing::PreviewSet::Effects }) {
            TFormPreviews previews(picture, set, translate, &edit);
            prepare(&previews);
            previews.show();
            for (int i = 0; i < previews.pageCount(); ++i) {
                previews.selectPage(i);
                stillmark::test::changeSetting(previews.currentPage());
                ok = stillmark::test::waitForResult(previews) && ok;
                const QString name = QStringLiteral("%1_%2_%3")
                                         .arg(set == stillmark::editing::PreviewSet::ColorAdjust ? "colour" : "effects")
                                         .arg(i + 1, 2, 10, QLatin1Char('0'))
                                         .arg(previews.currentPage()->objectName().mid(2).toLower());
                ok = save(previews, folder, name + "_" + tag) && ok;
            }
        }
    }
    return ok ? 0 : 1;
}
