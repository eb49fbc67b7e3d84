#pragma once

#include <QImage>

#include <opencv2/core.hpp>

/// Pictures between the window's QImage and the imaging operations' 8-bit BGR matrices.
/// Both directions copy, so neither side shares pixels with the other. Any thread.
namespace stillmark::editing
{
cv::Mat toMat(const QImage &image);
/// An RGB32 picture, the format the main view holds.
QImage toImage(const cv::Mat &picture);
}
