#pragma once

#include <QString>
#include <QStringList>

#include "capture.h"
#include "findframesettings.h"
#include "links.h"
#include "snapshotoptions.h"

/// The user's persisted options. Loaded once while the main window is built and written once
/// when it closes; in between only the dialogs change it, in memory. UI thread only.
struct AppSettings : SnapshotOptions, FindFrameSettings
{
    QString Language = QStringLiteral("English");
    bool FirstStart = true;
    bool UseSkin = false;
    /// The View menu's switches.
    bool ShowDiscAspect = true;
    bool Deinterlace = false;
    bool Subtitles = true;
    /// The sound and subtitle languages chosen last in the View menu, as two-letter ISO 639
    /// codes; empty until one is chosen.
    QString AudioLanguage;
    QString SubtitleLanguage;
    /// The discs played last, newest first: normalised paths, each once, at most eight.
    QStringList RecentDiscs;
};

/// Reads and writes AppSettings as section "Options" of an INI-style store: the user's file,
/// and a read-only machine-wide file that only supplies the default language.
/// The folder where pictures go by default is computed (and created) at every load.
class SettingsStore
{
public:
    SettingsStore(QString userFile, QString machineFile, QString picturesFolder);

    /// The stores of the current user and machine (XDG config folders) and the user's
    /// Pictures folder.
    static SettingsStore forCurrentUser();

    AppSettings load();
    /// The addresses the program opens: section "Links" of the user's store, else of the
    /// machine's, else built-in defaults. Read only; the program never writes them.
    LinkSettings loadLinks() const;
    void save(const AppSettings &settings) const;

    /// Pictures folder + "Stillmark/": the default of Path and the fallback of saving.
    QString defaultOutputFolder() const;

    QString userFile() const { return m_userFile; }

private:
    QString m_userFile;
    QString m_machineFile;
    QString m_picturesFolder;
};

/// A language name is used as a file-name stem, so only a bare name is acceptable.
bool isBareLanguageName(const QString &name);
