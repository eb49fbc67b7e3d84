/*
 * Supplies the lines of a help text for a language. helpLines turns the language into a file name,
 * has readHelpFile load and decode that file, and falls back to the English lines compiled in here
 * when the language has no file or reading fails. Nothing is cached, so a call reads the file
 * anew.
 */
#include "helptext.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

QStringList builtInHelpLines(const LinkSettings &links)
{
    return {
        QStringLiteral("Stillmark takes snapshots directly from a DVD movie and saves them to disk."),
        QString(),
        QStringLiteral("What snapshots are good for:"),
        QStringLiteral("1. Title slides for your own videos and presentations."),
        QStringLiteral("2. Pictures to send by mail instead of a heavy video clip."),
        QStringLiteral("3. A camcorder becomes a low-resolution still camera: record the scene, "
                       "play the recording and keep the best frame."),
        QString(),
        QStringLiteral("How to take a snapshot:"),
        QStringLiteral("- Press \"Disc\" to select a disc, or just press \"Play\"."),
        QStringLiteral("- Pause the clip at the right spot."),
        QStringLiteral("- Click \"Snapshot\"."),
        QStringLiteral("- The program asks where to save the picture."),
        QStringLiteral("- The \"<<\" and \">>\" buttons on the toolbar help to find the right frame."),
        QString(),
        QStringLiteral("Hot-Keys:"),
        QStringLiteral("Scrolling (left and right) - Left and Right buttons"),
        QStringLiteral("Play/Pause - Space button"),
        QStringLiteral("SnapShot - Enter button"),
        QStringLiteral("Next frame - \".\" button"),
        QStringLiteral("Previous frame - \",\" button"),
        QStringLiteral("Copy snapshot to the clipboard - Ctrl+C"),
        QString(),
        QString(50, QLatin1Char('=')),
        links.homePage,
        links.supportMail,
    };
}

QString helpFileName(const QString &language)
{
    // The comparison is exact and case-sensitive: "russian" gets an empty name and with it the
    // built-in text.
    if (language == QStringLiteral("Russian"))
        return QStringLiteral("russian_help.txt");
    if (language == QStringLiteral("German"))
        return QStringLiteral("german_help.txt");
    if (language == QStringLiteral("Arabic"))
        return QStringLiteral("arabic_help.txt");
    return QString();
}

QStringList decodeHelpText(const QByteArray &bytes)
{
    // Looks only at the leading bytes for a byte-order mark; without one the result is empty and
    // value_or below picks the locale's encoding.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // The decoder drops the byte-order mark by itself.
    QStringDecoder decoder(marked.value_or(QStringConverter::System));
    QString text = decoder.decode(bytes);
    // CR LF pairs must go before the single CRs: the other way round "a\r\nb" would become
    // "a\n\nb" and gain an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return {};
    // Drops one break only: "a\nb\n" gives two lines, while "a\n\n" gives "a" and an empty line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

std::optional<QStringList> readHelpFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so the error state is what tells a partial
    // text from a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeHelpText(bytes);
}

QStringList helpLines(const QString &language, const LinkSettings &links, const QString &folder)
{
    const QString name = helpFileName(language);
    if (!name.isEmpty()) {
        // Tests the optional, not the list: a file that is readable but empty yields an empty
        // list, not the English text.
        if (std::optional<QStringList> lines = readHelpFile(QDir(folder).filePath(name)))
            return *lines;
    }
    return builtInHelpLines(links);
}
