#include <exception>

#include "application.h"
#include "formstillmark.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Stillmark"));
    try {
        TForm_Stillmark window(SettingsStore::forCurrentUser());
        app.closeWindowsOnTerminate();
        window.show();
        // A disc named on the command line plays as if chosen from the disc menu.
        const QStringList args = QCoreApplication::arguments();
        if (args.size() > 1)
            window.OpenDiscAtStart(args.at(1));
        return app.exec();
    } catch (const std::exception &e) {
        Application::showException(QString::fromUtf8(e.what()));
    } catch (...) {
        Application::showException(QString());
    }
    // A failed start is reported in the box above, not through the exit code.
    return 0;
}
