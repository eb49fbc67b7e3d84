#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "grabber.h"

namespace stillmark::snap
{

/// The frame chosen for one asked frame, and its picture at native size.
struct PickedFrame
{
    std::shared_ptr<const media::VideoFrame> picture;
    int64_t frame = 0;
};

/// Of the frames up to `radius` before and after `frame` in a title of `length` frames (fewer
/// at its ends), the one whose picture is sharpest by media::fieldSharpness; of equally sharp
/// ones the nearest to `frame`, and of two equally near the earlier. One exact seek to the
/// first candidate, then one-frame steps. A null picture with a message (naming the time as
/// `timeText`) when a candidate cannot be reached.
PickedFrame grabSharpest(FrameGrabber &grabber, int title, int64_t frame, int64_t length, int radius,
    const std::string &timeText, std::string &error);

} // namespace stillmark::snap
