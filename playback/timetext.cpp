/*
 * Converts between seconds and the forms a position takes: engine time text, ruler label and time
 * code. Parsing reports malformed text by throwing TimeTextError, while typed numbers out of range
 * give std::nullopt. Sums are made in 64 bits and checked before they are narrowed to int.
 */
#include "timetext.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{

constexpr std::int64_t IntMin = std::numeric_limits<int>::min();
constexpr std::int64_t IntMax = std::numeric_limits<int>::max();

[[noreturn]] void throwBadField(const QString &field)
{
    throw TimeTextError(QStringLiteral("'%1' is not a valid integer value").arg(field), field);
}

int parseField(const QString &field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && field[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-'))) {
        negative = field[i] == QLatin1Char('-');
        ++i;
    }
    // Reached with nothing left for an empty field, one of blanks only, or a lone sign.
    if (i == n)
        throwBadField(field);
    // Holds the magnitude without its sign. The loop lets it reach IntMax + 1 so that
    // "-2147483648" can be read; the same digits without the minus are refused by the range check
    // after the loop.
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9')
            throwBadField(field);
        value = value * 10 + (c - u'0');
        // Stop early so a long run of digits cannot overflow the accumulator.
        if (value > IntMax + 1)
            throwBadField(field);
    }
    if (negative)
        value = -value;
    if (value < IntMin || value > IntMax)
        throwBadField(field);
    return static_cast<int>(value);
}

QString twoDigits(int value)
{
    // Negative values and those of 10 or more are written as they are, so 100 gives three digits.
    if (value >= 0 && value < 10)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}

} // namespace

TimeTextError::TimeTextError(const QString &message, const QString &part)
    : stillmark::InvalidArgument(message.toStdString())
    , m_part(part)
{ }

QString TimeTextError::part() const
{
    return m_part;
}

std::optional<int> ParseTimeText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("0"))
        return 0;

    // Each search runs only if the one before found a colon, so a missing one leaves third at -1.
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(':'), first + 1);
    const qsizetype third = second < 0 ? -1 : text.indexOf(QLatin1Char(':'), second + 1);
    if (third < 0)
        throw TimeTextError(QStringLiteral("'%1' is not a valid time").arg(text), text);

    // For "01: 23: 45: 12" the fields are "01", " 23" and " 45", which make 3600 + 1380 + 45 =
    // 5025.
    const std::int64_t hours = parseField(text.left(first));
    const std::int64_t minutes = parseField(text.mid(first + 1, second - first - 1));
    const std::int64_t seconds = parseField(text.mid(second + 1, third - second - 1));
    const std::int64_t total = hours * 3600 + minutes * 60 + seconds;
    if (total < IntMin || total > IntMax)
        throw TimeTextError(QStringLiteral("'%1' is out of range").arg(text), text);
    return static_cast<int>(total);
}

QString engineTimeText(int hours, int minutes, int seconds, int frames)
{
    return QStringLiteral("%1: %2: %3: %4")
        .arg(twoDigits(hours), twoDigits(minutes), twoDigits(seconds), twoDigits(frames));
}

QString captionText(const QString &applicationTitle, const QString &timeText)
{
    return applicationTitle + QLatin1String(" | ") + timeText;
}

QString rulerLabelText(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    return QStringLiteral("%1:%2:%3").arg(QString::number(hours), twoDigits(minutes), twoDigits(seconds % 60));
}

TimeCode splitTimeCode(int seconds)
{
    TimeCode code;
    code.hours = seconds / 3600;
    // For 5025 seconds: hours 1, minutes 83 - 60 = 23, seconds 5025 - 3600 - 1380 = 45.
    code.minutes = seconds / 60 - 60 * code.hours;
    code.seconds = seconds - 3600 * code.hours - 60 * code.minutes;
    return code;
}

int arrowKeyStep(int labelStep)
{
    // A label step of 30 gives 6 and one of 600 is held to 60. A step below 5 divides to 0 and is
    // raised to 1, so the key still moves.
    return std::clamp(labelStep / 5, 1, 60);
}

int arrowKeyTarget(int positionSeconds, int titleSeconds, int step, bool forward)
{
    // 64-bit so a position near the int limits cannot overflow before the bound applies.
    if (forward)
        return static_cast<int>(std::min<std::int64_t>(std::int64_t(positionSeconds) + step, titleSeconds));
    return static_cast<int>(std::max<std::int64_t>(std::int64_t(positionSeconds) - step, 0));
}

std::optional<TimeCode> normalizedTimeCode(const TimeCode &typed)
{
    if (typed.hours < 0 || typed.minutes < 0 || typed.seconds < 0 || typed.frames < 0)
        return std::nullopt;
    if (typed.frames >= 30)
        return std::nullopt;
    // Carrying happens in the sum, so the hour limit applies after it: 255 h 60 min is refused
    // although its hours alone would fit. The largest time accepted is 255:59:59, or 921599
    // seconds, which also fits the cast to int below.
    const std::int64_t total = std::int64_t(typed.hours) * 3600 + std::int64_t(typed.minutes) * 60 + typed.seconds;
    if (total >= std::int64_t(256) * 3600)
        return std::nullopt;
    TimeCode code = splitTimeCode(static_cast<int>(total));
    // The split leaves frames at 0, so the typed ones are put back.
    code.frames = typed.frames;
    return code;
}
