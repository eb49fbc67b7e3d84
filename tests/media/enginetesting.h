#pragma once

// What the engine tests share: the generated discs and the frame code a picture carries.
#include <optional>
#include <string>

#include "framecode.h"
#include "videoframe.h"

namespace enginetesting
{
inline std::string disc(const std::string &name)
{
    return std::string(STILLMARK_DISC_DIR) + "/" + name;
}

inline std::optional<FrameCode> codeOf(const stillmark::media::VideoFrame &frame)
{
    return decodeFrameCode(frame.pixels.data(), frame.width, frame.height, frame.stride, PixelLayout::Bgra32);
}
}
