/*
 * Interprets the command line and carries out the one task that needs no visible window, the
 * template export. CommandLine::parse only fills in a value with a mode and texts; it neither
 * prints nor exits, which is left to the caller. runsWithoutWindow answers a narrower question
 * from one raw argument, so it can be asked before Qt is set up. exportTemplateAndExit does its
 * work through a main window that it never shows.
 */
#include "commandline.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "appsettings.h"
#include "formstillmark.h"
#include "stillmark_version.h"

namespace
{
const char kExportOption[] = "export-template";

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays DVD-Video and saves frames as still pictures."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Lists the options."));
    // The option is declared without a value, so FILE arrives as a positional argument and may be
    // left out.
    const QCommandLineOption exportTemplate(QString::fromLatin1(kExportOption),
        QStringLiteral("Writes the template language file FILE (default: Native.lng beside the program) "
                       "for translators, then exits. See docs/TRANSLATING.md."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Prints the name and version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(exportTemplate);
    parser.addPositionalArgument(QStringLiteral("DISC"),
        QStringLiteral("A drive, DVD-Video folder or disc image to play at start."), QStringLiteral("[DISC]"));
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("With --export-template: where the template is written."),
        QStringLiteral("| --export-template [FILE]"));

    CommandLine result;
    const QString program = arguments.isEmpty() ? QStringLiteral("stillmark") : QFileInfo(arguments.first()).fileName();
    // Unlike process, parse reports an error by its return value instead of ending the program.
    if (!parser.parse(arguments)) {
        result.mode = Mode::Invalid;
        result.message = program + QStringLiteral(": ") + parser.errorText() + QStringLiteral("\n");
        return result;
    }
    // Help wins over version, and both come before the argument count, so "--help a b" still shows
    // the help.
    if (parser.isSet(help)) {
        result.mode = Mode::Help;
        result.message = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.mode = Mode::Version;
        result.message = QStringLiteral("stillmark " STILLMARK_VERSION_TEXT "\n");
        return result;
    }
    const QStringList rest = parser.positionalArguments();
    if (rest.size() > 1) {
        result.mode = Mode::Invalid;
        result.message = program + QStringLiteral(": one argument expected, got: ") + rest.join(u' ') + u'\n';
        return result;
    }
    if (parser.isSet(exportTemplate)) {
        result.mode = Mode::ExportTemplate;
        // Gives an empty string when no argument was left, which selects the default file.
        result.templateFile = rest.value(0);
        return result;
    }
    result.disc = rest.value(0);
    return result;
}

// Compares whole arguments with literals, so these must be kept in step with the options declared
// in parse.
bool CommandLine::runsWithoutWindow(const char *argument)
{
    return std::strcmp(argument, "--export-template") == 0 || std::strcmp(argument, "--help") == 0
        || std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--version") == 0;
}

int exportTemplateAndExit(const QString &file)
{
    // A relative name is resolved against the working directory, so the messages below show the
    // full path.
    const QString path = file.isEmpty() ? TForm_Stillmark::programFolder() + QStringLiteral("Native.lng")
                                        : QFileInfo(file).absoluteFilePath();
    try {
        // Building the window loads the settings, which also creates the default picture folder.
        // As it is neither shown nor closed, the first-start dialog stays away and FormClose does
        // not save the settings.
        TForm_Stillmark window(SettingsStore::forCurrentUser());
        // A translator starts from English, whatever language this user has chosen.
        window.ShowDesignedTexts();
        window.ExportLanguageTemplate(path);
    } catch (const std::exception &e) {
        print(stderr,
            QStringLiteral("stillmark: the language template could not be written to %1: %2\n")
                .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
        return 1;
    }
    print(stdout, QStringLiteral("Language template written to %1\n").arg(QDir::toNativeSeparators(path)));
    return 0;
}
