/*
 * Keeps pictures losslessly compressed and hands them back by index. `append` queues a picture; a
 * single background thread takes it off the queue, differences and compresses it, and writes it to
 * an unlinked file, or keeps it as a blob when the write fails. `image` looks for the picture in
 * the order pending, blob, file. One mutex guards the entries, the queue and the counters. One
 * condition variable serves three waits, for work, for room and for an idle writer, so wake-ups
 * use `notify_all`.
 */
#include "framestore.h"

#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zstd.h>

#include <QDir>
#include <QStandardPaths>

namespace
{
// Beyond this the writer is far behind (a slow disk): appending waits rather than letting
// memory grow without bound.
constexpr size_t PendingLimitBytes = size_t(256) << 20;

// An entry keeps only size and format, so a colour table would be lost, and the differencing needs
// whole bytes per pixel; `append` converts pictures that fail this test to ARGB32.
bool storable(const QImage &image)
{
    return image.depth() % 8 == 0 && image.colorCount() == 0;
}

// Each byte minus the same channel of the pixel to its left: neighbouring pixels of video are
// alike, so the differences are small and compress far better than the pixels.
void differenceRows(const QImage &image, char *out)
{
    // Rows are packed without the padding QImage adds: a 24-bit row 5 pixels wide takes 15 bytes
    // here and 16 in the image. With one byte per pixel, 10, 12, 9 becomes 10, 2, 253, as the
    // subtraction wraps modulo 256.
    const int bytesPerPixel = image.depth() / 8;
    const qsizetype rowBytes = qsizetype(image.width()) * bytesPerPixel;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const uint8_t *>(image.constScanLine(y));
        auto *target = reinterpret_cast<uint8_t *>(out + y * rowBytes);
        std::memcpy(target, row, size_t(std::min<qsizetype>(rowBytes, bytesPerPixel)));
        for (qsizetype i = bytesPerPixel; i < rowBytes; ++i)
            target[i] = uint8_t(row[i] - row[i - bytesPerPixel]);
    }
}

void undoDifferences(QImage &image, const char *in)
{
    const int bytesPerPixel = image.depth() / 8;
    const qsizetype rowBytes = qsizetype(image.width()) * bytesPerPixel;
    for (int y = 0; y < image.height(); ++y) {
        const auto *source = reinterpret_cast<const uint8_t *>(in + y * rowBytes);
        uint8_t *row = image.scanLine(y);
        std::memcpy(row, source, size_t(std::min<qsizetype>(rowBytes, bytesPerPixel)));
        // Must run left to right, since a byte is rebuilt from the restored one a pixel before it:
        // 10, 2, 253 gives 10, 12, then 253 + 12 = 265, which wraps to 9.
        for (qsizetype i = bytesPerPixel; i < rowBytes; ++i)
            row[i] = uint8_t(source[i] + row[i - bytesPerPixel]);
    }
}

size_t imageBytes(const QImage &image)
{
    return size_t(image.sizeInBytes());
}
}

namespace
{
QString defaultFolder()
{
    // Thousands of frames take gigabytes: the cache folder lies on disk, where a temporary
    // folder may be memory.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return !cache.isEmpty() && QDir().mkpath(cache) ? cache : QDir::tempPath();
}
}

FrameStore::FrameStore(const QString &folder)
{
    openFile(folder.isEmpty() ? defaultFolder() : folder);
    m_writer = std::thread([this] { writeLoop(); });
    pthread_setname_np(m_writer.native_handle(), "framestore");
}

FrameStore::~FrameStore()
{
    {
        // Set under the lock so the writer cannot miss it between testing its condition and going
        // to sleep. Frames still queued are dropped, as the file goes too.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    // Joined before the close, because the writer may still be in `pwrite` on this descriptor.
    m_writer.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void FrameStore::openFile(const QString &folder)
{
    // Unlinked at once: the file goes with the store, even when the program dies.
    QByteArray pattern = QDir(folder).filePath(QStringLiteral("stillmark-frames-XXXXXX")).toLocal8Bit();
    // `mkstemp` fills in the X's in place, so afterwards `pattern` holds the real name that
    // `unlink` needs.
    m_fd = ::mkstemp(pattern.data());
    if (m_fd >= 0)
        ::unlink(pattern.constData());
}

size_t FrameStore::storedBytes() const
{
    std::lock_guard lock(m_mutex);
    return size_t(m_fileEnd) + m_blobBytes;
}

bool FrameStore::usesFile() const
{
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

int FrameStore::append(const QImage &picture)
{
    QImage image = storable(picture) ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    std::unique_lock lock(m_mutex);
    // The limit is tested before this picture is added, so the total can end above it, and a
    // picture larger than the limit still gets in.
    m_changed.wait(lock, [this] { return m_pendingBytes < PendingLimitBytes || m_quit; });
    Entry entry;
    entry.width = image.width();
    entry.height = image.height();
    entry.format = image.format();
    m_pendingBytes += imageBytes(image);
    entry.pending = std::move(image);
    m_entries.push_back(std::move(entry));
    const int index = int(m_entries.size()) - 1;
    m_queue.push_back(index);
    lock.unlock();
    m_changed.notify_all();
    return index;
}

QSize FrameStore::size(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_entries.size())
        return {};
    return { m_entries[size_t(index)].width, m_entries[size_t(index)].height };
}

int FrameStore::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

void FrameStore::clear()
{
    std::unique_lock lock(m_mutex);
    // At most one frame's compression to wait for; then nothing refers to the old frames.
    m_changed.wait(lock, [this] { return !m_busy; });
    m_entries.clear();
    m_queue.clear();
    m_pendingBytes = 0;
    m_blobBytes = 0;
    m_fileEnd = 0;
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_changed.notify_all();
}

size_t FrameStore::memoryBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingBytes + m_blobBytes;
}

void FrameStore::writeLoop()
{
    // Compression may wait; the grabs on the UI thread may not.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_quit)
            return;
        const int index = m_queue.front();
        m_queue.pop_front();
        // A clear waits while a frame is under way, so `index` stays valid to the end.
        m_busy = true;
        // This copy shares the pixels and keeps them alive while the lock is released, when an
        // `append` may move the entries.
        const QImage image = m_entries[size_t(index)].pending;
        lock.unlock();
        bool compressed = true;
        std::vector<char> packed = compress(image, compressed);
        lock.lock();
        const int fd = m_fd;
        const int64_t offset = m_fileEnd;
        if (fd >= 0)
            m_fileEnd += int64_t(packed.size());
        lock.unlock();
        // Appending and reading other frames go on meanwhile.
        const bool written = fd >= 0 && ::pwrite(fd, packed.data(), packed.size(), offset) == ssize_t(packed.size());
        lock.lock();
        // Looked up only now, as an `append` in the meantime may have reallocated `m_entries`.
        Entry &entry = m_entries[size_t(index)];
        entry.size = packed.size();
        entry.compressed = compressed;
        if (written) {
            entry.offset = offset;
        } else {
            // A full or missing temporary folder: keep the frames compressed in memory.
            if (fd >= 0)
                m_fileEnd = offset;
            m_blobBytes += packed.size();
            entry.blob = std::move(packed);
        }
        // Subtracted before `pending` is cleared, since a null image counts 0 bytes. The offset or
        // the blob is already set, so a reader that gets the lock next finds the frame there.
        m_pendingBytes -= imageBytes(entry.pending);
        entry.pending = QImage();
        m_busy = false;
        m_changed.notify_all();
    }
}

std::vector<char> FrameStore::compress(const QImage &image, bool &compressed) const
{
    const size_t raw = size_t(image.width()) * size_t(image.depth() / 8) * size_t(image.height());
    std::vector<char> differences(raw);
    differenceRows(image, differences.data());
    std::vector<char> packed(ZSTD_compressBound(raw));
    // `ZSTD_compressBound` gives room for the worst case. On an error the plain differences are
    // stored and flagged, so `decompress` skips zstd for them.
    const size_t size = ZSTD_compress(packed.data(), packed.size(), differences.data(), raw, 1);
    compressed = !ZSTD_isError(size);
    if (!compressed)
        return differences;
    packed.resize(size);
    return packed;
}

QImage FrameStore::decompress(const Entry &entry, const char *data, size_t size) const
{
    QImage image(entry.width, entry.height, entry.format);
    if (image.isNull())
        return {};
    const size_t raw = size_t(image.width()) * size_t(image.depth() / 8) * size_t(image.height());
    std::vector<char> differences(raw);
    // Both branches insist on exactly `raw` bytes. zstd reports errors as huge size values, so the
    // one comparison catches them as well as a short result.
    if (!entry.compressed) {
        if (size != raw)
            return {};
        std::memcpy(differences.data(), data, raw);
    } else if (ZSTD_decompress(differences.data(), raw, data, size) != raw) {
        return {};
    }
    undoDifferences(image, differences.data());
    return image;
}

QImage FrameStore::image(int index) const
{
    // Held through the read and the decompression, because `entry` refers into `m_entries`, which
    // `append` may reallocate and `clear` empties.
    std::lock_guard lock(m_mutex);
    if (index < 0 || size_t(index) >= m_entries.size())
        return {};
    const Entry &entry = m_entries[size_t(index)];
    if (!entry.pending.isNull())
        return entry.pending;
    if (!entry.blob.empty())
        return decompress(entry, entry.blob.data(), entry.blob.size());
    std::vector<char> packed(entry.size);
    if (m_fd < 0 || ::pread(m_fd, packed.data(), packed.size(), entry.offset) != ssize_t(packed.size()))
        return {};
    return decompress(entry, packed.data(), packed.size());
}
