#include "sharpest.h"

#include <algorithm>
#include <cstdlib>

#include "sharpness.h"

namespace stillmark::snap
{

PickedFrame grabSharpest(FrameGrabber &grabber, int title, int64_t frame, int64_t length, int radius,
    const std::string &timeText, std::string &error)
{
    const int64_t first = std::max<int64_t>(0, frame - radius);
    const int64_t last = std::min<int64_t>(length - 1, frame + radius);
    PickedFrame best;
    double bestScore = -1.0;
    auto picture = grabber.grab(title, first, timeText, error);
    for (int64_t candidate = first;; ++candidate) {
        if (!picture)
            return {};
        // The engine says which frame it shows: near damage, the nearest one that decodes.
        const int64_t shown = picture->frameIndex;
        const double score
            = media::fieldSharpness(picture->pixels.data(), picture->width, picture->height, picture->stride);
        if (score > bestScore || (score == bestScore && std::abs(shown - frame) < std::abs(best.frame - frame))) {
            best = { picture, shown };
            bestScore = score;
        }
        // Counted as well as read, so a picture that repeats its index cannot hold up the walk.
        if (candidate >= last || shown >= last)
            break;
        picture = grabber.next(title, timeText, error);
    }
    return best;
}

} // namespace stillmark::snap
