/*
 * Looks at and edits pictures through their Fourier transform: spectrum() renders the luma's
 * magnitudes for viewing, and frequencyFilter() keeps a chosen range of frequencies. OpenCV puts
 * the zero frequency at element (0, 0), while a readable spectrum and a radial mask want it in the
 * middle. Both therefore go through centre(), forward for the finished spectrum and inverse for
 * the mask. The filter builds its mask once and multiplies it into each channel's transform.
 */
#include "fft.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace stillmark::imaging
{

namespace
{

// Moves the zero frequency from the corner to the middle, or back: for odd sizes the two
// directions differ by one pixel.
void centre(cv::Mat &plane, bool inverse)
{
    // Column 0 lands on column cx and the rest wrap round. With 5 columns the forward shift is 2,
    // so 0 goes to 2; the inverse shift is 3, which takes 2 to (2 + 3) % 5 = 0 again.
    const int cx = inverse ? (plane.cols + 1) / 2 : plane.cols / 2;
    const int cy = inverse ? (plane.rows + 1) / 2 : plane.rows / 2;
    cv::Mat shifted(plane.size(), plane.type());
    const int w = plane.cols;
    const int h = plane.rows;
    // Four quadrants, each copied to where the shift puts it.
    plane(cv::Rect(0, 0, w - cx, h - cy)).copyTo(shifted(cv::Rect(cx, cy, w - cx, h - cy)));
    if (cx > 0)
        plane(cv::Rect(w - cx, 0, cx, h - cy)).copyTo(shifted(cv::Rect(0, cy, cx, h - cy)));
    if (cy > 0)
        plane(cv::Rect(0, h - cy, w - cx, cy)).copyTo(shifted(cv::Rect(cx, 0, w - cx, cy)));
    if (cx > 0 && cy > 0)
        plane(cv::Rect(w - cx, h - cy, cx, cy)).copyTo(shifted(cv::Rect(0, 0, cx, cy)));
    // The quadrants swap places, so they need a second buffer; the caller's Mat now refers to that
    // one.
    plane = shifted;
}

} // namespace

cv::Mat spectrum(const cv::Mat &picture)
{
    requirePicture(picture, "FFT");
    cv::Mat grey;
    luma(picture).convertTo(grey, CV_32F);
    cv::Mat complex;
    cv::dft(grey, complex, cv::DFT_COMPLEX_OUTPUT);
    cv::Mat planes[2];
    cv::split(complex, planes);
    cv::Mat magnitude;
    cv::magnitude(planes[0], planes[1], magnitude);
    // Adding 1 keeps the logarithm defined where the magnitude is 0, and maps that to 0.
    magnitude += 1.0f;
    cv::log(magnitude, magnitude);
    centre(magnitude, false);
    cv::Mat out;
    cv::normalize(magnitude, magnitude, 0, 255, cv::NORM_MINMAX);
    magnitude.convertTo(out, CV_8U);
    return out;
}

cv::Mat frequencyFilter(const cv::Mat &picture, const FrequencyParams &params)
{
    requirePicture(picture, "FFT");
    const int w = picture.cols;
    const int h = picture.rows;
    // The mask, centred; distances scaled so that the shorter side's edge is 100.
    const double unit = std::min(w, h) / 2.0 / 100.0;
    // On a 400 x 300 picture unit is 1.5, so an inner radius of 20 becomes 30 frequency steps.
    const double inner = std::max(0.0, params.inner) * unit;
    // With an outer radius below the inner one the band is empty, and a band pass leaves just the
    // mean.
    const double outer = std::max(params.inner, params.outer) * unit;
    cv::Mat mask(h, w, CV_32F);
    for (int y = 0; y < h; ++y) {
        auto *row = mask.ptr<float>(y);
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - w / 2, y - h / 2);
            bool keep = false;
            switch (params.band) {
            case FrequencyBand::LowPass:
                keep = r <= inner;
                break;
            case FrequencyBand::HighPass:
                keep = r > inner;
                break;
            case FrequencyBand::BandPass:
                keep = r > inner && r <= outer;
                break;
            }
            row[x] = keep ? 1.0f : 0.0f;
        }
    }
    // This must come before the inverse shift, which moves the middle element to (0, 0).
    mask.at<float>(h / 2, w / 2) = 1.0f;
    centre(mask, true);
    cv::Mat spectrumMask;
    // The real and imaginary parts get the same factor, so a kept frequency keeps its phase.
    cv::Mat maskPlanes[2] = { mask, mask };
    cv::merge(maskPlanes, 2, spectrumMask);

    cv::Mat channels[3];
    cv::split(picture, channels);
    for (cv::Mat &channel : channels) {
        cv::Mat real;
        channel.convertTo(real, CV_32F);
        cv::Mat complex;
        cv::dft(real, complex, cv::DFT_COMPLEX_OUTPUT);
        complex = complex.mul(spectrumMask);
        // The forward transform is unscaled, so DFT_SCALE divides by the pixel count here to
        // restore the original range.
        cv::dft(complex, real, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
        // A hard mask makes values overshoot near edges; the conversion rounds and saturates them
        // to 0 .. 255.
        real.convertTo(channel, CV_8U);
    }
    cv::Mat out;
    cv::merge(channels, 3, out);
    return out;
}

} // namespace stillmark::imaging
