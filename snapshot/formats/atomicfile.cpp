#include "atomicfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.h"

namespace stillmark
{
namespace
{
[[noreturn]] void throwSystemError(const std::string &path, int error)
{
    throw RuntimeError("Cannot save \"" + path + "\": " + std::strerror(error));
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Replacing a symbolic link's target keeps the link, as a user who saves through it expects.
std::string resolveLink(const std::string &path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

// The name does not derive from the target's, so a target name that is too long or
// otherwise refused fails at the rename, after which the cleanup below runs.
int createTemporary(const std::string &folder, std::string &tempPath, const std::string &path)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random { std::random_device {}() };
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".stillmark-";
        for (int i = 0; i < 10; ++i)
            name += letters[random() % (sizeof(letters) - 1)];
        tempPath = folder + "/" + name + ".tmp";
        // 0666 lets the umask decide, as for any file the user creates.
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            throwSystemError(path, errno);
    }
    throwSystemError(path, EEXIST);
}

/// Retries short and interrupted writes until all of `bytes` is written; `put(done)` writes
/// from `done` on and returns what the system call returns.
template<typename Put> void writeFully(std::span<const uint8_t> bytes, const std::string &path, const Put &put)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = put(done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(path, errno);
        }
        if (written == 0)
            throwSystemError(path, ENOSPC);
        done += static_cast<std::size_t>(written);
    }
}
}

void writeAll(int fd, std::span<const uint8_t> bytes, const std::string &path)
{
    writeFully(bytes, path, [&](std::size_t done) { return ::write(fd, bytes.data() + done, bytes.size() - done); });
}

AtomicFile::AtomicFile(const std::string &path)
    : m_path(path)
    , m_target(resolveLink(path))
{
    m_fd = createTemporary(folderOf(m_target), m_tempPath, path);
    // A replaced file keeps the permissions its owner gave it.
    struct stat old
    {
    };
    if (stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(m_fd, old.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0) {
        close(m_fd);
        unlink(m_tempPath.c_str());
    }
}

void AtomicFile::append(std::span<const uint8_t> bytes)
{
    writeAll(m_fd, bytes, m_path);
}

void AtomicFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    writeFully(bytes, m_path, [&](std::size_t done) {
        return ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    });
}

void AtomicFile::commit(bool durable)
{
    int error = 0;
    // Without the sync a crash soon after the rename could leave an empty file where the
    // old picture was.
    if (durable && fsync(m_fd) != 0)
        error = errno;
    // A batch syncs once at its end; starting each file's writeback now lets the disk work
    // while the next frames decode, so that sync finds little left to do.
    if (!durable)
        sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(m_tempPath.c_str());
        throwSystemError(m_path, error);
    }
}

void replaceFile(const std::string &path, std::span<const uint8_t> bytes, bool durable)
{
    AtomicFile file(path);
    file.append(bytes);
    file.commit(durable);
}
}
