#pragma once

#include <string>

namespace stillmark::media
{

enum class LogLevel
{
    Debug,
    Info,
    Warning,
    Error
};

/// Writes one line to the media log (stderr). Debug and Info lines appear only when the
/// environment variable STILLMARK_MEDIA_LOG is set. Thread-safe; never throws.
void mediaLog(LogLevel level, const std::string &text);

} // namespace stillmark::media
