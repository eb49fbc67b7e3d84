#pragma once

// Deinterlacing of decoded pictures with libavfilter's bwdif, one picture out for each picture
// in, a picture later, each with what its caller attached to it.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace stillmark::media
{

struct AVFrameFree
{
    void operator()(AVFrame *frame) const;
};
using OwnedFrame = std::unique_ptr<AVFrame, AVFrameFree>;

/**
 * A buffer -> bwdif -> buffersink graph. bwdif deinterlaces only the pictures flagged as
 * interlaced (progressive ones pass through untouched) and holds each picture until its
 * successor arrives, since it looks at the neighbouring pictures. The graph is built for the
 * first picture and rebuilt, after giving out what it holds, when the size or the pixel format
 * changes. A picture the graph cannot take comes out as it went in. Frames come out with pts
 * twice the sequence number they were pushed with. One thread at a time.
 */
class BwdifFilter
{
public:
    /// `threads` is the slice threads bwdif may use (1 keeps it on the caller's thread).
    explicit BwdifFilter(int threads = 1);
    ~BwdifFilter();
    BwdifFilter(const BwdifFilter &) = delete;
    BwdifFilter &operator=(const BwdifFilter &) = delete;

    /// Feeds a reference to `frame`; what is finished afterwards waits for pull.
    void push(const AVFrame *frame, int64_t sequence);
    /// Ends the stream: the held picture is deinterlaced with itself as its successor.
    void flush();
    /// Drops the graph and everything in it.
    void reset();
    /// The next finished picture, or null.
    OwnedFrame pull();

private:
    bool build(const AVFrame *frame);
    void drop();
    void collect();

    int m_threads;
    AVFilterGraph *m_graph = nullptr;
    AVFilterContext *m_source = nullptr;
    AVFilterContext *m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    /// The format that failed to build last, so a failure is not retried for every picture.
    int m_failedWidth = 0;
    int m_failedHeight = 0;
    int m_failedFormat = -1;
    std::deque<OwnedFrame> m_ready;
};

/// A BwdifFilter that gives each picture back with its `Meta`, in the order they went in.
template<typename Meta> class Deinterlacer
{
public:
    struct Output
    {
        OwnedFrame frame;
        Meta meta;
    };

    explicit Deinterlacer(int threads = 1)
        : m_filter(threads)
    { }

    /// Feeds a reference to `frame`; returns what is ready (usually the previous picture).
    std::vector<Output> push(const AVFrame *frame, Meta meta)
    {
        m_pending.emplace_back(m_next, std::move(meta));
        m_filter.push(frame, m_next++);
        return collect();
    }
    /// Gives out every picture still held.
    std::vector<Output> flush()
    {
        if (m_pending.empty())
            return {};
        m_filter.flush();
        auto out = collect();
        // A picture the filter lost never comes: its place must not wait for it.
        m_pending.clear();
        return out;
    }
    /// Drops every picture held.
    void reset()
    {
        m_filter.reset();
        m_pending.clear();
    }
    /// Whether a picture is held for its successor.
    bool holding() const { return !m_pending.empty(); }

private:
    std::vector<Output> collect();

    BwdifFilter m_filter;
    std::deque<std::pair<int64_t, Meta>> m_pending;
    int64_t m_next = 0;
};

/// The sequence number a finished frame was pushed with.
int64_t bwdifSequenceOf(const AVFrame *frame);

template<typename Meta> std::vector<typename Deinterlacer<Meta>::Output> Deinterlacer<Meta>::collect()
{
    std::vector<Output> out;
    while (OwnedFrame frame = m_filter.pull()) {
        const int64_t sequence = bwdifSequenceOf(frame.get());
        while (!m_pending.empty() && m_pending.front().first < sequence)
            m_pending.pop_front();
        if (m_pending.empty() || m_pending.front().first != sequence)
            continue;
        out.push_back(Output { std::move(frame), std::move(m_pending.front().second) });
        m_pending.pop_front();
    }
    return out;
}

} // namespace stillmark::media
