/*
 * Filters log lines by level and writes the rest to stderr under one process-wide lock, so lines
 * from different threads do not mix.
 */
#include "medialog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace stillmark::media
{

void mediaLog(LogLevel level, const std::string &text)
{
    static const bool verbose = std::getenv("STILLMARK_MEDIA_LOG") != nullptr;
    if (!verbose && (level == LogLevel::Debug || level == LogLevel::Info))
        return;
    static std::mutex mutex;
    // Indexed by the LogLevel value, so the order must match the enum.
    static const char *const names[] = { "debug", "info", "warning", "error" };
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "stillmark.media %s: %s\n", names[static_cast<int>(level)], text.c_str());
}

} // namespace stillmark::media
