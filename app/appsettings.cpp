/*
 * Moves the program's options between INI files and an AppSettings value, replacing missing or
 * unusable entries with defaults on the way in. The small read helpers each decide what counts as
 * missing, and load calls them key by key, then clamps numbers that have bounds. The machine-wide
 * file supplies only a fallback language and link addresses, and save writes to the user's file
 * alone. No QSettings object outlives a call, so each load or save starts from the files again. A
 * key added to load needs its counterpart in save under the same name and in a form its reader
 * accepts.
 */
#include "appsettings.h"

#include "errors.h"
#include "recentdiscs.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace
{
const QString Section = QStringLiteral("Options");
const QString BuiltInLanguage = QStringLiteral("English");

// Bounds of the spin boxes that edit these values; only a hand-edited store can break them,
// and a frame rate below 1 would reach a division.
constexpr int MinSpin = 1;
constexpr int MaxSpin = 99999;
// Upper bound for ExtenInd, whose lowest value is 1, not 0.
constexpr int FormatCount = 19;

// Puts a name into the options section: "Path" becomes "Options/Path", which is the entry Path
// under [Options] in the file. loadLinks builds its own paths because its entries sit in another
// section.
QString key(const QString &name)
{
    return Section + QLatin1Char('/') + name;
}

// Returns def only when the entry is absent or a list. An entry that is present but empty is a
// valid value and comes back as an empty string.
QString readString(const QSettings &store, const QString &name, const QString &def)
{
    const QVariant value = store.value(key(name));
    if (!value.isValid())
        return def;
    // A list (an unquoted comma in the file) is not a string value: treat it as missing.
    if (value.metaType().id() == QMetaType::QStringList)
        return def;
    return value.toString();
}

// A stored number may come as text: its decimal conversion counts, anything else is missing.
int readInteger(const QSettings &store, const QString &name, int def)
{
    const QVariant value = store.value(key(name));
    if (!value.isValid() || value.metaType().id() == QMetaType::QStringList)
        return def;
    // INI values are read back as text, so everything goes through one text conversion. With def
    // 10, " 25 " gives 25 and "true" gives 1, while "12abc" and "3000000000", which does not fit
    // an int, give 10.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? number : def;
}

// Any number other than 0 counts as true, so both the 1 and 0 that save writes and the words true
// and false are understood. Unreadable text gives def.
bool readBool(const QSettings &store, const QString &name, bool def)
{
    return readInteger(store, name, def ? 1 : 0) != 0;
}

// Two lower-case letters, or nothing: a hand-edited value must not reach the engine.
QString readLanguageCode(const QSettings &store, const QString &name)
{
    const QString code = readString(store, name, QString());
    const bool letters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z');
    });
    // "en" passes; "EN", "eng" and a missing entry all give the empty string, which stands for no
    // language chosen.
    return letters ? code : QString();
}

QString readLanguage(const QSettings &store, const QString &def)
{
    // The name is checked after reading, so a stored name with a path in it falls back to def just
    // like a missing one.
    const QString name = readString(store, QStringLiteral("Language"), def);
    return isBareLanguageName(name) ? name : def;
}
}

// Refuses whatever could lead a file name built from it out of its folder: both kinds of slash and
// a double dot. A null character is refused too, since C file functions would end the name there.
// A single dot is allowed, so "a.b" passes and "a..b" does not.
bool isBareLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

SettingsStore::SettingsStore(QString userFile, QString machineFile, QString picturesFolder)
    : m_userFile(std::move(userFile))
    , m_machineFile(std::move(machineFile))
    , m_picturesFolder(std::move(picturesFolder))
{ }

SettingsStore SettingsStore::forCurrentUser()
{
    const QString relative = QStringLiteral("Brightvale/Stillmark.conf");
    QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The first entry of the generic list is the user's own folder; the rest are the system's.
    QStringList systemFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // Without this the user's own file could be picked as the machine-wide one.
    systemFolders.removeAll(userConfig);
    QString machineFile;
    // The folders come in order of priority, so the first one that holds the file wins.
    for (const QString &folder : systemFolders) {
        const QString candidate = folder + QLatin1Char('/') + relative;
        if (QFileInfo::exists(candidate)) {
            machineFile = candidate;
            break;
        }
    }
    // The path may name a file that does not exist; load checks for that before opening it.
    if (machineFile.isEmpty())
        machineFile = QStringLiteral("/etc/xdg/") + relative;

    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return SettingsStore(userConfig + QLatin1Char('/') + relative, machineFile, pictures);
}

QString SettingsStore::defaultOutputFolder() const
{
    return withTrailingSeparator(m_picturesFolder) + QStringLiteral("Stillmark/");
}

AppSettings SettingsStore::load()
{
    AppSettings s;

    QString machineLanguage = BuiltInLanguage;
    if (!m_machineFile.isEmpty() && QFileInfo::exists(m_machineFile)) {
        const QSettings machine(m_machineFile, QSettings::IniFormat);
        // A file that cannot be read or parsed leaves the built-in language in place.
        if (machine.status() == QSettings::NoError)
            machineLanguage = readLanguage(machine, BuiltInLanguage);
    }

    const QSettings user(m_userFile, QSettings::IniFormat);
    // The machine's language serves as the default here, so the order is user, machine, English.
    // With "../x" in the user's file and "German" in the machine's, the result is "German".
    s.Language = readLanguage(user, machineLanguage);
    // A missing entry means the program has not saved its options yet, so a new user starts with
    // true. The main window clears the flag when first shown, and it reaches the file with the
    // next save.
    s.FirstStart = readBool(user, QStringLiteral("FirstStart"), true);
    s.SaveMode = readBool(user, QStringLiteral("SaveMode"), true);
    s.Extension = readString(user, QStringLiteral("Extension"), QStringLiteral("jpg"));
    // Keeps the index within 1 to 19: a stored 0 becomes 1 and a stored 40 becomes 19.
    s.ExtenInd = std::clamp(readInteger(user, QStringLiteral("ExtenInd"), 1), 1, FormatCount);

    const QString defaultFolder = defaultOutputFolder();
    // Created at every start, whatever Path says; a failure leaves it absent, which saving handles.
    QDir().mkpath(defaultFolder);

    // The default applies only when no Path is stored; a stored folder is taken as it is, without
    // checking that it exists.
    s.Path = readString(user, QStringLiteral("Path"), defaultFolder);
    s.SaveName = readString(user, QStringLiteral("SaveName"), QStringLiteral("snapshot"));
    s.NeedEdit = readBool(user, QStringLiteral("NeedEdit"), false);
    s.FlipVert = readBool(user, QStringLiteral("FlipVert"), false);
    s.FlipHor = readBool(user, QStringLiteral("FlipHor"), false);
    s.Geometry = readInteger(user, QStringLiteral("Geometry"), 0);
    s.RecordSource = readBool(user, QStringLiteral("RecordSource"), true);
    s.UseSkin = readBool(user, QStringLiteral("UseSkin"), false);
    // A new user sees the picture in its right shape; a stored choice is kept.
    s.ShowDiscAspect = readBool(user, QStringLiteral("ShowDiscAspect"), true);
    s.Deinterlace = readBool(user, QStringLiteral("Deinterlace"), false);
    s.Subtitles = readBool(user, QStringLiteral("Subtitles"), true);
    s.AudioLanguage = readLanguageCode(user, QStringLiteral("AudioLanguage"));
    s.SubtitleLanguage = readLanguageCode(user, QStringLiteral("SubtitleLanguage"));
    // An INI file does not tell a list of one entry from a plain string; toStringList turns such a
    // string back into a list of one.
    s.RecentDiscs = stillmark::app::sanitizedRecentDiscs(user.value(key(QStringLiteral("RecentDiscs"))).toStringList());
    s.FramesNumb = readInteger(user, QStringLiteral("FramesNumb"), 10);
    // Out-of-range numbers move to the nearest bound, while unreadable ones take the default
    // first: 0 gives 1, 200000 gives 99999 and "abc" gives 25.
    s.FramesPerSec = std::clamp(readInteger(user, QStringLiteral("FramesPerSec"), 25), MinSpin, MaxSpin);
    s.PreviewWidth = std::clamp(readInteger(user, QStringLiteral("PreviewWidth"), 300), MinSpin, MaxSpin);
    s.PreviewHeight = std::clamp(readInteger(user, QStringLiteral("PreviewHeight"), 300), MinSpin, MaxSpin);
    return s;
}

LinkSettings SettingsStore::loadLinks() const
{
    LinkSettings links;
    const QSettings user(m_userFile, QSettings::IniFormat);
    const QSettings machine(m_machineFile, QSettings::IniFormat);
    // Assigns value only when a usable entry is found, so the default already in links survives
    // otherwise. Blank entries and lists are passed over, which means an empty entry in the user's
    // file does not hide the machine's.
    const auto read = [&](const char *name, QString &value) {
        const QString path = QStringLiteral("Links/") + QLatin1String(name);
        for (const QSettings *store : { &user, &machine }) {
            const QVariant stored = store->value(path);
            if (stored.isValid() && stored.metaType().id() != QMetaType::QStringList
                && !stored.toString().trimmed().isEmpty()) {
                value = stored.toString().trimmed();
                return;
            }
        }
    };
    read("HomePage", links.homePage);
    read("SupportMail", links.supportMail);
    read("DecryptionPackagePage", links.decryptionPackagePage);
    read("EncryptedDiscsHelpPage", links.encryptedDiscsHelpPage);
    read("HowToPage", links.howToPage);
    read("HowToPageRussian", links.howToPageRussian);
    return links;
}

void SettingsStore::save(const AppSettings &s) const
{
    QSettings user(m_userFile, QSettings::IniFormat);
    // Written as 1 or 0, the form that readBool gets through readInteger.
    const auto writeBool = [&user](const QString &name, bool value) { user.setValue(key(name), value ? 1 : 0); };
    user.setValue(key(QStringLiteral("Language")), s.Language);
    writeBool(QStringLiteral("FirstStart"), s.FirstStart);
    writeBool(QStringLiteral("SaveMode"), s.SaveMode);
    user.setValue(key(QStringLiteral("Extension")), s.Extension);
    user.setValue(key(QStringLiteral("ExtenInd")), s.ExtenInd);
    user.setValue(key(QStringLiteral("Path")), s.Path);
    user.setValue(key(QStringLiteral("SaveName")), s.SaveName);
    writeBool(QStringLiteral("NeedEdit"), s.NeedEdit);
    writeBool(QStringLiteral("FlipVert"), s.FlipVert);
    writeBool(QStringLiteral("FlipHor"), s.FlipHor);
    user.setValue(key(QStringLiteral("Geometry")), s.Geometry);
    writeBool(QStringLiteral("RecordSource"), s.RecordSource);
    writeBool(QStringLiteral("UseSkin"), s.UseSkin);
    writeBool(QStringLiteral("ShowDiscAspect"), s.ShowDiscAspect);
    writeBool(QStringLiteral("Deinterlace"), s.Deinterlace);
    writeBool(QStringLiteral("Subtitles"), s.Subtitles);
    user.setValue(key(QStringLiteral("AudioLanguage")), s.AudioLanguage);
    user.setValue(key(QStringLiteral("SubtitleLanguage")), s.SubtitleLanguage);
    user.setValue(key(QStringLiteral("RecentDiscs")), s.RecentDiscs);
    user.setValue(key(QStringLiteral("FramesNumb")), s.FramesNumb);
    user.setValue(key(QStringLiteral("FramesPerSec")), s.FramesPerSec);
    user.setValue(key(QStringLiteral("PreviewWidth")), s.PreviewWidth);
    user.setValue(key(QStringLiteral("PreviewHeight")), s.PreviewHeight);
    // Writes the file now, so that the status below includes the result of the write. Left to the
    // destructor, a failure would go unnoticed. Entries not set above, such as the Links section,
    // stay in the file.
    user.sync();
    if (user.status() != QSettings::NoError)
        throw stillmark::RuntimeError("The settings file " + m_userFile.toStdString() + " could not be written.");
}
