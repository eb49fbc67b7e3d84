#include <cstdio>

#include <QApplication>
#include <QDir>

#include "formabout.h"
#include "formhelp.h"
#include "formrecom.h"

namespace
{

bool saveShot(QDialog &dialog, const QString &path)
{
    dialog.show();
    QApplication::processEvents();
    const bool saved = dialog.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    dialog.hide();
    return saved;
}

} // namespace

// Writes a PNG of each information dialog into the folder given as the first argument;
// a language name as the second argument picks the help text.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir folder(args.value(1, QStringLiteral(".")));
    const QString language = args.value(2, QStringLiteral("English"));
    const LinkSettings links;

    TFormHelp help(language, links);
    TFormAbout about(QStringLiteral("1.0.0.0"), links);
    TFormRecom recom(links, false);
    const QString suffix = language == QStringLiteral("English") ? QString() : QLatin1Char('_') + language.toLower();
    bool ok = saveShot(help, folder.filePath(QStringLiteral("formhelp%1.png").arg(suffix)));
    ok = saveShot(about, folder.filePath(QStringLiteral("formabout.png"))) && ok;
    ok = saveShot(recom, folder.filePath(QStringLiteral("formrecom.png"))) && ok;
    return ok ? 0 : 1;
}
