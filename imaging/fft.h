#pragma once

#include "picture.h"

namespace stillmark::imaging
{

/// The magnitude spectrum of the picture's luma, zero frequency in the middle, on a
/// logarithmic scale stretched to 0 .. 255 (8-bit, one channel, the picture's size).
cv::Mat spectrum(const cv::Mat &picture);

enum class FrequencyBand
{
    /// Keeps the frequencies inside the inner radius.
    LowPass,
    /// Keeps the frequencies outside the inner radius.
    HighPass,
    /// Keeps the frequencies between the two radii.
    BandPass,
};
struct FrequencyParams
{
    FrequencyBand band = FrequencyBand::LowPass;
    /// Radii in percent of the largest frequency along the picture's shorter side; 100 and
    /// more reaches every frequency.
    double inner = 20.0;
    double outer = 60.0;
};
/// Filters each channel in the frequency domain with a hard mask. The mean (zero frequency)
/// always stays, so a high pass shows the detail on the picture's own mean tone.
cv::Mat frequencyFilter(const cv::Mat &picture, const FrequencyParams &params);

} // namespace stillmark::imaging
