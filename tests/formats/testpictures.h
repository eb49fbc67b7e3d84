#pragma once

#include "rgbimage.h"
#include "stillsource.h"

namespace stillmark::test
{
/// A frame-like picture: smooth colour gradients, hard-edged shapes and a little grain,
/// the same for the same size every time.
RgbImage naturalPicture(int width, int height);

/// At most 256 colours (bands and a checkerboard), so a GIF can hold it exactly.
RgbImage fewColourPicture(int width, int height);

/// Only black and white pixels.
RgbImage blackAndWhitePicture(int width, int height);

/// The source of a still from a film: title 1, chapter 2, frame 2087 (0:01:23.12) at 16:9.
StillSource filmPlace();

/// Peak signal-to-noise ratio in dB over all samples; infinity when equal.
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
}
