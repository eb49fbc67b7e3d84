#include <cstdio>
#include <exception>

#include "application.h"
#include "commandline.h"
#include "formstillmark.h"

int main(int argc, char **argv)
{
    // These show no window, so they need no display either.
    for (int i = 1; i < argc; ++i) {
        if (CommandLine::runsWithoutWindow(argv[i]) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Stillmark"));
    // Parsed once Qt has taken its own options (-platform, ...) out of the arguments.
    const CommandLine command = CommandLine::parse(QCoreApplication::arguments());
    switch (command.mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
        std::fputs(command.message.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Mode::Invalid:
        std::fputs(command.message.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Mode::ExportTemplate:
        return exportTemplateAndExit(command.templateFile);
    case CommandLine::Mode::Run:
        break;
    }
    try {
        TForm_Stillmark window(SettingsStore::forCurrentUser());
        app.closeWindowsOnTerminate();
        window.show();
        // A disc named on the command line plays as if chosen from the disc menu.
        if (!command.disc.isEmpty())
            window.OpenDiscAtStart(command.disc);
        return app.exec();
    } catch (const std::exception &e) {
        Application::showException(QString::fromUtf8(e.what()));
    } catch (...) {
        Application::showException(QString());
    }
    // A failed start is reported in the box above, not through the exit code.
    return 0;
}
