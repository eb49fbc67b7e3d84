#pragma once

// Deinterlacing on the video thread: decoded pictures in, pictures for the screen out in the
// same order, each keeping its own place (title, frame, generation, seek target).

#include <functional>

#include "../deinterlacer.h"
#include "shared.h"

namespace stillmark::media::engine
{

class DeinterlaceStage
{
public:
    using Sink = std::function<void(DecodedPicture)>;

    /// While `on`, `picture` comes out of `out` a picture later, deinterlaced when the stream
    /// marks it interlaced; while off, at once and untouched.
    void push(DecodedPicture picture, bool on, const Sink &out);
    /// Gives out the picture held for its successor (the end of the data, of a backwards
    /// chunk, a still).
    void flush(const Sink &out);
    /// Forgets what is held (the decoder was flushed for a jump).
    void reset() { m_filter.reset(); }

private:
    Deinterlacer<DecodedPicture> m_filter;
    int m_title = 0;
    uint64_t m_segment = 0;
};

} // namespace stillmark::media::engine
