#pragma once

#include "rgbimage.h"

namespace stillmark::snap
{

/// The picture resized to width x height with a Lanczos-3 filter, widened when shrinking so
/// every source pixel counts (no aliasing of the frame's fine detail). A side that keeps its
/// size is copied as it is.
RgbImage resample(const RgbImage &image, int width, int height);

} // namespace stillmark::snap
