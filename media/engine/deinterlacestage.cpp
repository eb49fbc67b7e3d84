#include "deinterlacestage.h"

namespace stillmark::media::engine
{

void DeinterlaceStage::push(DecodedPicture picture, bool on, const Sink &out)
{
    // A picture of another title or program chain is no neighbour: the held one ends its run.
    if (m_filter.holding() && (!on || picture.title != m_title || picture.segment != m_segment))
        flush(out);
    if (!on) {
        out(std::move(picture));
        return;
    }
    m_title = picture.title;
    m_segment = picture.segment;
    const FramePtr frame = std::move(picture.frame);
    for (auto &ready : m_filter.push(frame.get(), std::move(picture))) {
        ready.meta.frame.reset(ready.frame.release());
        out(std::move(ready.meta));
    }
}

void DeinterlaceStage::flush(const Sink &out)
{
    for (auto &ready : m_filter.flush()) {
        ready.meta.frame.reset(ready.frame.release());
        out(std::move(ready.meta));
    }
}

} // namespace stillmark::media::engine
