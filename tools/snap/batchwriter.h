#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "discinfo.h"
#include "stillsource.h"
#include "videoframe.h"

namespace stillmark::snap
{

/**
 * Writes a batch's pictures on worker threads while the caller reads the next frames from the
 * disc: conversion, encoding and writing of several pictures overlap with decoding. At most a
 * few pictures wait, so memory stays bounded. Each file takes its name only when whole; the
 * batch is made durable once, by finish(), instead of one sync per file. Used by one thread.
 */
class BatchWriter
{
public:
    explicit BatchWriter(unsigned workers);
    /// Lets the workers finish what is queued, without the final sync.
    ~BatchWriter();
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    /// Queues a picture, waiting while the queue is full. False, with the first failure in
    /// `error`, once a write has failed: the caller stops reading.
    bool add(std::shared_ptr<const media::VideoFrame> frame, std::optional<media::DisplayAspect> aspect,
        std::string path, std::optional<StillSource> source, std::string &error);
    /// Waits for every queued picture, then syncs the folders written to. False with the first
    /// failure in `error`.
    bool finish(std::string &error);

private:
    struct Job
    {
        std::shared_ptr<const media::VideoFrame> frame;
        std::optional<media::DisplayAspect> aspect;
        std::string path;
        std::optional<StillSource> source;
    };

    void work();
    void stopWorkers();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    size_t m_busy = 0;
    size_t m_limit;
    bool m_closing = false;
    std::string m_failure;
    std::vector<std::string> m_folders;
    std::vector<std::thread> m_workers;
};

} // namespace stillmark::snap
