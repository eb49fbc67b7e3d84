#pragma once

#include <cstddef>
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

/// A file written in place of `path` a piece at a time: the pieces go to a uniquely named
/// temporary file in the same folder, which commit() flushes (when `durable`) and renames over
/// the target, as replaceFile does. Destroyed before commit, or after a failure, it removes the
/// temporary file and leaves the target as it was. Errors are RuntimeErrors naming path and
/// the system's reason.
class AtomicFile
{
public:
    explicit AtomicFile(const std::string &path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    /// Appends at the end of what was appended so far.
    void append(std::span<const uint8_t> bytes);
    /// Writes at `offset` from the start, leaving the append position where it is.
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes);
    void commit(bool durable);

private:
    std::string m_path;
    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;
};

/// Writes all bytes to fd, retrying short writes; throws RuntimeError naming path and the
/// system's reason (for a full disk: "No space left on device").
void writeAll(int fd, std::span<const uint8_t> bytes, const std::string &path);
}
