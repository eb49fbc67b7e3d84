/*
 * Serialises warnings with one mutex, so concurrent callers' lines reach stderr one at a time.
 */
#include "formatslog.h"

#include <cstdio>
#include <mutex>

namespace stillmark
{
void formatsWarning(const std::string &text)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "stillmark.formats warning: %s\n", text.c_str());
}
}
