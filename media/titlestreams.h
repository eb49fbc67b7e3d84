#pragma once

#include <string>
#include <vector>

namespace stillmark::media
{

/// One sound track or subtitle stream of a title, as the disc describes it.
struct StreamEntry
{
    /// The disc's number for the stream within its kind (0 to 7 for sound, 0 to 31 for
    /// subtitles); what the engine's Select calls take.
    int number = 0;
    /// Two-letter ISO 639 code in lower case; empty when the disc names no language or its code
    /// is no pair of letters.
    std::string language;

    bool operator==(const StreamEntry &) const = default;
};

/// The sound tracks, subtitle streams and angles of one title, and which of them play.
struct TitleStreams
{
    /// The title they belong to; 0 in a menu, before the disc's first title or without a disc.
    int title = 0;
    /// In the disc's order.
    std::vector<StreamEntry> audio;
    /// The number of the sound track that plays; -1 for none.
    int audioStream = -1;
    std::vector<StreamEntry> subtitles;
    /// The number of the subtitle stream whose subtitles are drawn; -1 when the disc draws only
    /// the subtitles it forces, or none.
    int subtitleStream = -1;
    int angleCount = 1;
    /// 1-based.
    int angle = 1;

    bool operator==(const TitleStreams &) const = default;
};

/// Languages the user wants, as two-letter ISO 639 codes in lower case.
struct LanguagePreferences
{
    /// What the disc's own programs are told the player prefers, for its menus, sound and
    /// subtitles; a code that is no pair of letters counts as "en".
    std::string disc = "en";
    /// At each title's start its first sound track in this language plays, when it has one;
    /// empty (or no pair of letters) leaves the disc's choice.
    std::string audio;
    /// At each title's start its first subtitle stream in this language is drawn, when it has
    /// one; empty (or no pair of letters) leaves the disc's choice.
    std::string subtitle;
};

/// True for two lower-case ASCII letters.
bool isLanguageCode(const std::string &code);

/// The name of the language with ISO 639 code `code` in that language ("Deutsch" for "de") for
/// the common ones; any other text comes back as it is.
std::string LanguageName(const std::string &code);

} // namespace stillmark::media
