#pragma once

#include <QString>
#include <QStringList>

/// What the program was asked to do on its command line:
///   stillmark [DISC]                     play DISC (a drive, folder or disc image) at start
///   stillmark --export-template [FILE]   write the template language file and exit
///   stillmark --help                     list these and exit
///   stillmark --version                  print the name and version and exit
/// Plain value type.
struct CommandLine
{
    enum class Mode
    {
        Run,
        Help,
        Version,
        ExportTemplate,
        Invalid,
    };

    Mode mode = Mode::Run;
    /// The disc to play at start; empty for none.
    QString disc;
    /// The template file named on the command line; empty for the default.
    QString templateFile;
    /// The help or version text, or what is wrong with the command line.
    QString message;

    /// `arguments` starts with the program's own name.
    static CommandLine parse(const QStringList &arguments);
    /// Whether an argument asks for a run that shows no window (help, version, the template export),
    /// known before the application object exists.
    static bool runsWithoutWindow(const char *argument);
};

/// Writes the template language file without showing a window: the windows in their designed
/// English, into `file`, or "Native.lng" in the program's folder when `file` is empty. Needs
/// the application object. Returns the exit code; a failure is reported on standard error.
int exportTemplateAndExit(const QString &file);
