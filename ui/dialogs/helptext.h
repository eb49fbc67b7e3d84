#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "links.h"

/// The English usage text of the Help dialog, line by line; its last two lines are the web
/// address and the support mail address from links.
QStringList builtInHelpLines(const LinkSettings &links);

/// The help text file of a language ("russian_help.txt" for exactly "Russian", likewise
/// "German" and "Arabic"); empty for every other language, which keeps the English text.
QString helpFileName(const QString &language);

/// The lines of a help text file's content. A byte-order mark chooses UTF-8, UTF-16 (either
/// byte order) or UTF-32; without one the text is read in the locale's encoding. CR LF, LF
/// and CR all end a line; a break at the very end adds no empty line.
QStringList decodeHelpText(const QByteArray &bytes);

/// The lines of a help text file, or nothing when it is missing or cannot be read.
std::optional<QStringList> readHelpFile(const QString &path);

/// What the Help dialog shows for a language: the lines of its help text file in folder when
/// there is one and it can be read, else the built-in English text.
QStringList helpLines(const QString &language, const LinkSettings &links, const QString &folder);
