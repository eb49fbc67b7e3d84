/*
 * The shared ground of the picture operations: the input check, the 256-entry table lookup and the
 * luma conversion.
 */
#include "picture.h"

#include <string>

#include <opencv2/imgproc.hpp>

#include "errors.h"

namespace stillmark::imaging
{

void requirePicture(const cv::Mat &picture, const char *operation)
{
    // Tested before the type, so that an empty Mat is reported as empty rather than as having the
    // wrong format.
    if (picture.empty())
        throw InvalidArgument(std::string(operation) + ": the picture is empty.");
    if (picture.type() != CV_8UC3)
        throw InvalidArgument(std::string(operation) + ": only 8-bit colour pictures can be edited.");
}

cv::Mat applyTable(const cv::Mat &picture, const uint8_t (&table)[256], Channels channels)
{
    requirePicture(picture, "Table");
    // This Mat wraps the caller's table without copying it. Its constructor wants a non-const
    // pointer, but the table is only read.
    const cv::Mat lut(1, 256, CV_8UC1, const_cast<uint8_t *>(table));
    if (channels == Channels::All) {
        cv::Mat out;
        // A one-channel table is applied to every channel of the picture.
        cv::LUT(picture, lut, out);
        return out;
    }
    // BGR order: blue is plane 0.
    const int plane = channels == Channels::Blue ? 0 : channels == Channels::Green ? 1 : 2;
    cv::Mat planes[3];
    cv::split(picture, planes);
    // The lookup can run in place because each result depends on its own pixel alone.
    cv::LUT(planes[plane], lut, planes[plane]);
    cv::Mat out;
    cv::merge(planes, 3, out);
    return out;
}

cv::Mat luma(const cv::Mat &picture)
{
    requirePicture(picture, "Luma");
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

} // namespace stillmark::imaging
