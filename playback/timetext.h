#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "errors.h"

/**
 * A time text that ParseTimeText cannot read. part() is the piece that failed: a field that is
 * not a decimal integer, or the whole text when it has fewer than three colons. what() is an
 * English message naming that piece; callers that translate build their own from part().
 */
class TimeTextError : public stillmark::InvalidArgument
{
public:
    TimeTextError(const QString &message, const QString &part);

    QString part() const;

private:
    QString m_part;
};

/**
 * A position split for the engine's play-at command: hours, minutes, seconds and frames.
 * Plain value; also carries the four numbers typed into the Set Position dialog.
 */
struct TimeCode
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;

    friend bool operator==(const TimeCode &, const TimeCode &) = default;
};

/**
 * Reads the seconds of an engine time text such as "01: 23: 45: 12" (frames ignored).
 *
 * - The empty text is what the engine gives when it has no DVD information: the result is
 *   std::nullopt, so the caller can treat it as "nothing to show" rather than as an error.
 * - Exactly "0" gives 0.
 * - Otherwise the text is cut at its first three colons into hours, minutes and seconds; what
 *   follows the third colon is ignored. Each field is a decimal integer with an optional sign,
 *   after any leading blanks (spaces); anything else in the field (trailing blanks included)
 *   is malformed. The result is hours x 3600 + minutes x 60 + seconds.
 * - Fewer than three colons, a malformed field, or a field or result outside the 32-bit range
 *   throws TimeTextError.
 */
std::optional<int> ParseTimeText(const QString &text);

/// The engine's time text: each number with at least two digits, joined by ": ".
QString engineTimeText(int hours, int minutes, int seconds, int frames);

/// The window caption during playback: application title, " | ", engine time text.
QString captionText(const QString &applicationTitle, const QString &timeText);

/// A ruler label: hours without leading zeros, then minutes and seconds in two digits ("0:01:30").
QString rulerLabelText(int seconds);

/// Splits a position in seconds for the engine's play-at command; frames are 0.
TimeCode splitTimeCode(int seconds);

/// The arrow keys' step in seconds for a ruler label step: a fifth of it, within 1 to 60.
int arrowKeyStep(int labelStep);

/**
 * Where an arrow key moves the position: back by step but not below 0, or forward by step
 * but not beyond titleSeconds.
 */
int arrowKeyTarget(int positionSeconds, int titleSeconds, int step, bool forward);

/**
 * Turns the four numbers typed into the Set Position dialog into one time code for the
 * engine, whose fields are single bytes. Minutes and seconds beyond 59 carry over
 * (0 h 90 min 0 s is 1:30:00) instead of wrapping inside a byte. Refused (std::nullopt): any
 * negative value, frames of 30 or more (no DVD second has that many), and times of 256 hours
 * or more.
 */
std::optional<TimeCode> normalizedTimeCode(const TimeCode &typed);
