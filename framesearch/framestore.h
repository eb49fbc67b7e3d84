#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QImage>

/// Full-size copies of the frames a search grabbed. A writer thread compresses each one
/// without loss into a temporary file (in memory when no file can be written), so thousands
/// of frames cost little memory and each comes back bit for bit. Appending never waits for
/// the compression unless the writer has fallen far behind (256 MiB of frames waiting).
class FrameStore
{
public:
    /// The temporary file goes into `folder`, by default the program's cache folder.
    explicit FrameStore(const QString &folder = {});
    ~FrameStore();
    FrameStore(const FrameStore &) = delete;
    FrameStore &operator=(const FrameStore &) = delete;

    /// Keeps a copy of `image`; returns its index.
    int append(const QImage &image);
    /// The copy at `index`, exactly as appended; null when there is none.
    QImage image(int index) const;
    /// The size of the copy at `index` without reading it back.
    QSize size(int index) const;
    int count() const;
    void clear();

    /// Bytes held in memory for the frames: those still waiting for the writer, and the
    /// compressed ones kept in memory when the file failed.
    size_t memoryBytes() const;
    /// Bytes the compressed copies take, in the file and in memory.
    size_t storedBytes() const;
    /// False once the temporary file could not be made or written.
    bool usesFile() const;

private:
    struct Entry
    {
        int width = 0;
        int height = 0;
        QImage::Format format = QImage::Format_Invalid;
        QImage pending;
        int64_t offset = -1;
        size_t size = 0;
        bool compressed = true;
        std::vector<char> blob;
    };

    void writeLoop();
    void openFile(const QString &folder);
    std::vector<char> compress(const QImage &image, bool &compressed) const;
    QImage decompress(const Entry &entry, const char *data, size_t size) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::deque<int> m_queue;
    size_t m_pendingBytes = 0;
    size_t m_blobBytes = 0;
    /// The writer is on a frame; its entry must stay.
    bool m_busy = false;
    int m_fd = -1;
    int64_t m_fileEnd = 0;
    bool m_quit = false;
    std::thread m_writer;
};
