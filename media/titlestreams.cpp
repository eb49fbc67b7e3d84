/*
 * Checks two-letter language codes and finds a language's own name by binary search in a sorted
 * table. The look-up does not validate its argument: text the table lacks comes back unchanged.
 */
#include "titlestreams.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace stillmark::media
{

namespace
{

// Sorted by code. "iw" and "in" are the codes ISO 639 used for Hebrew and Indonesian when
// the DVD standard was written; discs still carry them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> LanguageNames { {
    { "ar", "العربية" },
    { "bg", "Български" },
    { "ca", "Català" },
    { "cs", "Čeština" },
    { "da", "Dansk" },
    { "de", "Deutsch" },
    { "el", "Ελληνικά" },
    { "en", "English" },
    { "es", "Español" },
    { "et", "Eesti" },
    { "fa", "فارسی" },
    { "fi", "Suomi" },
    { "fr", "Français" },
    { "he", "עברית" },
    { "hi", "हिन्दी" },
    { "hr", "Hrvatski" },
    { "hu", "Magyar" },
    { "id", "Bahasa Indonesia" },
    { "in", "Bahasa Indonesia" },
    { "is", "Íslenska" },
    { "it", "Italiano" },
    { "iw", "עברית" },
    { "ja", "日本語" },
    { "ko", "한국어" },
    { "lt", "Lietuvių" },
    { "lv", "Latviešu" },
    { "nl", "Nederlands" },
    { "no", "Norsk" },
    { "pl", "Polski" },
    { "pt", "Português" },
    { "ro", "Română" },
    { "ru", "Русский" },
    { "sk", "Slovenčina" },
    { "sl", "Slovenščina" },
    { "sr", "Српски" },
    { "sv", "Svenska" },
    { "th", "ไทย" },
    { "tr", "Türkçe" },
    { "uk", "Українська" },
    { "zh", "中文" },
} };
// Pairs compare by code first, so an entry added out of order stops the build instead of making
// the binary search miss codes.
static_assert(std::is_sorted(LanguageNames.begin(), LanguageNames.end()), "the look-up needs the codes in order");

} // namespace

bool isLanguageCode(const std::string &code)
{
    // The explicit range keeps the test independent of the locale; "EN" and "e1" both fail.
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string LanguageName(const std::string &code)
{
    const auto found = std::lower_bound(LanguageNames.begin(), LanguageNames.end(), std::string_view(code),
        [](const auto &entry, std::string_view key) { return entry.first < key; });
    // The search yields the first entry not below the key, so "xx" lands on "zh" and the codes
    // must still be compared; "zz" lands on the end.
    return found != LanguageNames.end() && found->first == code ? std::string(found->second) : code;
}

} // namespace stillmark::media
