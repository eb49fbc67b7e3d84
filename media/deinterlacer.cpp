/*
 * Passes pictures through a libavfilter graph and queues the results in m_ready until pull() takes
 * them. push() builds the graph on demand and stamps each picture with its sequence number, which
 * bwdif doubles on the way out; bwdifSequenceOf() reverses that. A null m_graph means there is no
 * usable graph, and drop() is what restores that state.
 */
#include "deinterlacer.h"

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include "medialog.h"

namespace stillmark::media
{

void AVFrameFree::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

int64_t bwdifSequenceOf(const AVFrame *frame)
{
    // A picture pushed as 7 comes out with pts 14, and 14 / 2 is 7 again.
    return frame->pts / 2;
}

BwdifFilter::BwdifFilter(int threads)
    : m_threads(threads)
{ }

BwdifFilter::~BwdifFilter()
{
    drop();
}

void BwdifFilter::drop()
{
    // The graph owns its filter contexts, so freeing it leaves both pointers dangling until they
    // are cleared.
    avfilter_graph_free(&m_graph);
    m_source = nullptr;
    m_sink = nullptr;
}

void BwdifFilter::reset()
{
    drop();
    // Finished pictures go too, whereas flush() leaves them for pull(). The remembered failed
    // format stays.
    m_ready.clear();
}

bool BwdifFilter::build(const AVFrame *frame)
{
    if (frame->width == m_failedWidth && frame->height == m_failedHeight && frame->format == m_failedFormat)
        return false;
    m_graph = avfilter_graph_alloc();
    if (!m_graph)
        return false;
    // Must be set before filters are added to the graph.
    m_graph->nb_threads = m_threads;
    // No scaler may be slipped in: a format bwdif cannot take is passed by, not converted.
    avfilter_graph_set_auto_convert(m_graph, AVFILTER_AUTO_CONVERT_NONE);
    // An unknown aspect is 0/1 in libavutil; square pixels stand in for it.
    const AVRational aspect = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational { 1, 1 };
    const std::string source = "video_size=" + std::to_string(frame->width) + "x" + std::to_string(frame->height)
        + ":pix_fmt=" + std::to_string(frame->format) + ":time_base=1/2:pixel_aspect=" + std::to_string(aspect.num)
        + "/" + std::to_string(aspect.den);
    AVFilterContext *bwdif = nullptr;
    // Each later step runs only if the ones before it succeeded, so the first error code reaches
    // the single failure branch below.
    int result = avfilter_graph_create_filter(
        &m_source, avfilter_get_by_name("buffer"), "in", source.c_str(), nullptr, m_graph);
    if (result >= 0)
        result = avfilter_graph_create_filter(&bwdif, avfilter_get_by_name("bwdif"), "bwdif",
            "mode=send_frame:parity=auto:deint=interlaced", nullptr, m_graph);
    if (result >= 0)
        result = avfilter_graph_create_filter(
            &m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph);
    if (result >= 0)
        result = avfilter_link(m_source, 0, bwdif, 0);
    if (result >= 0)
        result = avfilter_link(bwdif, 0, m_sink, 0);
    if (result >= 0)
        result = avfilter_graph_config(m_graph, nullptr);
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        mediaLog(LogLevel::Warning,
            "pictures of " + std::to_string(frame->width) + "x" + std::to_string(frame->height)
                + " cannot be deinterlaced (" + text + "); they are shown as they are");
        // Removes the half-built graph, so push() sees none and passes the picture by.
        drop();
        m_failedWidth = frame->width;
        m_failedHeight = frame->height;
        m_failedFormat = frame->format;
        return false;
    }
    m_width = frame->width;
    m_height = frame->height;
    m_format = frame->format;
    return true;
}

void BwdifFilter::push(const AVFrame *frame, int64_t sequence)
{
    if (m_graph && (frame->width != m_width || frame->height != m_height || frame->format != m_format)) {
        // The held picture must come out before the new format's first one to keep the order. This
        // also nulls m_graph, so a new graph is built below.
        flush();
    }
    // The clone shares the pixels but has its own pts, so the caller's frame stays unchanged.
    OwnedFrame copy(av_frame_clone(frame));
    if (!copy)
        return;
    if (!m_graph && !build(frame)) {
        // Doubled by hand to match what the filter does, so bwdifSequenceOf() works for these
        // pictures as well.
        copy->pts = sequence * 2;
        m_ready.push_back(std::move(copy));
        return;
    }
    copy->pts = sequence;
    // On success the graph takes over the reference, leaving an empty frame for copy to free.
    if (av_buffersrc_add_frame(m_source, copy.get()) < 0) {
        mediaLog(LogLevel::Warning, "the deinterlacer refused a picture");
        return;
    }
    collect();
}

void BwdifFilter::flush()
{
    if (!m_graph)
        return;
    // A null frame marks the end of the stream, which makes bwdif release the picture it holds.
    if (av_buffersrc_add_frame(m_source, nullptr) >= 0)
        collect();
    // After its end a graph takes nothing more: the next picture builds a new one.
    drop();
}

void BwdifFilter::collect()
{
    for (;;) {
        OwnedFrame frame(av_frame_alloc());
        // A negative result means more input is needed, the stream has ended or an error occurred;
        // the unused frame is freed on return.
        if (!frame || av_buffersink_get_frame(m_sink, frame.get()) < 0)
            return;
        m_ready.push_back(std::move(frame));
    }
}

OwnedFrame BwdifFilter::pull()
{
    if (m_ready.empty())
        return nullptr;
    OwnedFrame frame = std::move(m_ready.front());
    m_ready.pop_front();
    return frame;
}

} // namespace stillmark::media
