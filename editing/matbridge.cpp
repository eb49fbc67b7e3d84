/*
 * Converts pictures between QImage and 8-bit BGR cv::Mat; a null or empty picture, or another
 * matrix type, gives an empty result.
 */
#include "matbridge.h"

namespace stillmark::editing
{

cv::Mat toMat(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const cv::Mat wrapped(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar *>(bgr.constBits()),
        static_cast<size_t>(bgr.bytesPerLine()));
    // The wrapper only points into bgr, which dies on return, so the pixels must be cloned.
    return wrapped.clone();
}

QImage toImage(const cv::Mat &picture)
{
    if (picture.empty() || picture.type() != CV_8UC3)
        return {};
    const QImage wrapped(
        picture.data, picture.cols, picture.rows, static_cast<qsizetype>(picture.step), QImage::Format_BGR888);
    return wrapped.convertToFormat(QImage::Format_RGB32);
}

}
