#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

/// Picture operations of the Editing dialog's previews. Every operation is a pure function:
/// it takes a picture and a plain parameter struct and returns a new picture, leaving its
/// input alone. Pictures are 8-bit BGR (CV_8UC3); anything else is refused with
/// stillmark::InvalidArgument. No Qt, no global state: any thread may call them.
namespace stillmark::imaging
{

/// A colour as the user picks it.
struct Rgb
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    cv::Scalar toScalar() const { return cv::Scalar(b, g, r); }
    bool operator==(const Rgb &) const = default;
};

/// Which channels an operation touches.
enum class Channels
{
    All,
    Red,
    Green,
    Blue,
};

/// Throws InvalidArgument unless the picture is a non-empty 8-bit BGR picture.
void requirePicture(const cv::Mat &picture, const char *operation);

/// A 256-entry table applied to the chosen channels.
cv::Mat applyTable(const cv::Mat &picture, const uint8_t (&table)[256], Channels channels = Channels::All);

/// Rec. 601 luma of each pixel as an 8-bit single-channel picture.
cv::Mat luma(const cv::Mat &picture);

inline uint8_t clampByte(double value)
{
    return static_cast<uint8_t>(value <= 0.0 ? 0 : value >= 255.0 ? 255 : static_cast<int>(value + 0.5));
}

} // namespace stillmark::imaging
