/*
 * Gives libdvdread and libdvdnav a callback table each; both callbacks reduce the level to error
 * or not and share one formatter.
 */
#include "dvdlogging.h"

#include <cstdarg>
#include <cstdio>

#include "medialog.h"

namespace stillmark::media
{

namespace
{

void logFormatted(bool isError, const char *format, va_list args)
{
    char text[1024];
    // Text beyond 1023 characters is cut off, still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    // Library errors are logged as Info, everything else as Debug.
    mediaLog(isError ? LogLevel::Info : LogLevel::Debug, std::string("libdvd: ") + text);
}

void logRead(void *, dvd_logger_level_t level, const char *format, va_list args)
{
    logFormatted(level == DVD_LOGGER_LEVEL_ERROR, format, args);
}

void logNav(void *, dvdnav_logger_level_t level, const char *format, va_list args)
{
    logFormatted(level == DVDNAV_LOGGER_LEVEL_ERROR, format, args);
}

} // namespace

const dvd_logger_cb *dvdReadLogger()
{
    // Static, so the returned pointer stays valid after the call.
    static const dvd_logger_cb logger { logRead };
    return &logger;
}

const dvdnav_logger_cb *dvdNavLogger()
{
    static const dvdnav_logger_cb logger { logNav };
    return &logger;
}

} // namespace stillmark::media
