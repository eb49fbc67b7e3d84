#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace stillmark
{
/// Creates or replaces the file at path with bytes, through a uniquely named temporary file
/// in the same folder that is flushed to disk (unless `durable` is false: a caller writing
/// many files syncs once at its end) and renamed over the target. A new file gets 0666 less
/// the umask, a replaced one keeps its permissions. On failure the temporary file is removed,
/// an existing target is left as it was, and a RuntimeError names path and the system's reason.
void replaceFile(const std::string &path, std::span<const uint8_t> bytes, bool durable = true);

/// Writes all bytes to fd, retrying short writes; throws RuntimeError naming path and the
/// system's reason (for a full disk: "No space left on device").
void writeAll(int fd, std::span<const uint8_t> bytes, const std::string &path);
}
