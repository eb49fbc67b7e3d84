/*
 * Writes pictures on a pool of threads fed through a bounded queue, then flushes their folders in
 * one go. add() queues jobs, work() takes them and writes with the lock released, and finish()
 * drains the queue, joins the threads and syncs. One mutex and one condition variable serve them
 * all, and the first message in m_failure ends the work.
 */
#include "batchwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "snapwriter.h"

namespace stillmark::snap
{

namespace
{

/// Flushes the file system holding `folder` and the folder's own entries (the new names).
std::string syncFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open " + folder + " to flush it: " + std::strerror(errno);
    std::string failure;
    // Syncing the folder alone would cover its entries but not the files' data, hence syncfs as
    // well.
    if (syncfs(fd) != 0 || fsync(fd) != 0)
        failure = "cannot flush " + folder + " to disk: " + std::strerror(errno);
    close(fd);
    return failure;
}

} // namespace

// Two jobs may wait per worker: 4 workers give a limit of 8, and 0 counts as one worker with a
// limit of 2.
BatchWriter::BatchWriter(unsigned workers)
    : m_limit(2 * std::max(1u, workers))
{
    for (unsigned i = 0; i < std::max(1u, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

BatchWriter::~BatchWriter()
{
    stopWorkers();
}

bool BatchWriter::add(std::shared_ptr<const media::VideoFrame> frame, std::optional<media::DisplayAspect> aspect,
    std::string path, std::optional<StillSource> source, std::string &error)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < m_limit || !m_failure.empty(); });
    if (!m_failure.empty()) {
        error = m_failure;
        return false;
    }
    // A bare "a.png" has an empty parent, which open() could not take, so it is recorded as ".".
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
        m_folders.push_back(std::move(folder));
    m_queue.push_back({ std::move(frame), aspect, std::move(path), std::move(source) });
    m_changed.notify_all();
    return true;
}

bool BatchWriter::finish(std::string &error)
{
    {
        std::unique_lock lock(m_mutex);
        // An empty queue is not enough: a job already taken is counted in m_busy until its write
        // ends.
        m_changed.wait(lock, [&] { return (m_queue.empty() && m_busy == 0) || !m_failure.empty(); });
    }
    stopWorkers();
    // The workers are joined, so m_failure can be read without the lock.
    if (m_failure.empty()) {
        for (const std::string &folder : m_folders) {
            if (m_failure = syncFolder(folder); !m_failure.empty())
                break;
        }
    }
    error = m_failure;
    return m_failure.empty();
}

void BatchWriter::stopWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    for (std::thread &worker : m_workers) {
        // Lets the destructor run this again after finish().
        if (worker.joinable())
            worker.join();
    }
}

void BatchWriter::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_closing; });
            // After a failure nothing more is written; on closing what is queued still is.
            if (m_queue.empty() || !m_failure.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            // Raised under the lock that covers the pop, so finish() cannot see an empty queue and
            // no busy worker in between.
            ++m_busy;
        }
        m_changed.notify_all();
        std::string failure;
        const media::DisplayAspect *aspect = job.aspect ? &*job.aspect : nullptr;
        const bool written = writePicture(pictureOf(*job.frame, aspect), job.path, job.source, failure, false);
        job.frame.reset();
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
            if (!written && m_failure.empty())
                m_failure = failure;
        }
        m_changed.notify_all();
    }
}

} // namespace stillmark::snap
