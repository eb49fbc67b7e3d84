#pragma once

// What the engine tests share: the generated discs and the frame code a picture carries.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framecode.h"
#include "mediaengine.h"
#include "videoframe.h"

namespace enginetesting
{
inline std::string disc(const std::string &name)
{
    return std::string(STILLMARK_DISC_DIR) + "/" + name;
}

/// One pixel of a B,G,R,X frame.
struct Colour
{
    int r = 0;
    int g = 0;
    int b = 0;
};

inline Colour pixelAt(const stillmark::media::VideoFrame &frame, int x, int y)
{
    const uint8_t *p = frame.pixels.data() + size_t(y) * size_t(frame.stride) + size_t(x) * 4;
    return { p[2], p[1], p[0] };
}

inline std::optional<FrameCode> codeOf(const stillmark::media::VideoFrame &frame)
{
    return decodeFrameCode(frame.pixels.data(), frame.width, frame.height, frame.stride, PixelLayout::Bgra32);
}

/// Title frame numbers as the screen shows them, one per change, for `duration`. `everyTick`
/// runs about every millisecond with the tick's number; `times` gets when each was seen.
inline std::vector<int> recordFrames(const stillmark::media::MediaEngine &engine, std::chrono::milliseconds duration,
    const std::function<void(int)> &everyTick = {}, std::vector<std::chrono::steady_clock::time_point> *times = nullptr)
{
    using Clock = std::chrono::steady_clock;
    std::vector<int> frames;
    uint64_t lastSerial = 0;
    const auto until = Clock::now() + duration;
    for (int tick = 0; Clock::now() < until; ++tick) {
        if (everyTick)
            everyTick(tick);
        if (auto frame = engine.CurrentFrame(); frame && frame->serial != lastSerial) {
            lastSerial = frame->serial;
            if (auto code = codeOf(*frame); code && (frames.empty() || frames.back() != code->frame)) {
                frames.push_back(code->frame);
                if (times)
                    times->push_back(Clock::now());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}
}
