/*
 * Builds input pictures for the imaging tests and measures how far two results lie apart. Pictures
 * are 8-bit with blue first throughout; only the PPM files hold red first, and the writer and
 * reader swap the order. The ImageMagick path writes a PPM into a temporary folder, runs convert
 * on it and reads its output back. A failed run or an unreadable file gives an empty picture, and
 * comparing that with a real one throws, so a failed conversion can't pass for a match.
 */
#include "pictures.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "toolrun.h"

namespace stillmark::test
{

namespace
{

void writePpm(const std::string &path, const cv::Mat &picture)
{
    // Binary mode keeps a pixel byte equal to a newline from being changed on platforms that
    // translate line ends.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.cols << ' ' << picture.rows << "\n255\n";
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols; ++x) {
            const cv::Vec3b &p = picture.at<cv::Vec3b>(y, x);
            const char rgb[3] = { char(p[2]), char(p[1]), char(p[0]) };
            out.write(rgb, 3);
        }
    }
}

cv::Mat readPpm(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte parts the header from the pixels, and >> leaves it unread.
    // Without this, each channel would be off by one byte.
    in.get();
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return {};
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char rgb[3];
            in.read(rgb, 3);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(rgb[2]), uint8_t(rgb[1]), uint8_t(rgb[0]));
        }
    }
    // A short read sets the stream's fail state, which lasts, so one test after the loops catches
    // a truncated file.
    return in ? picture : cv::Mat();
}

} // namespace

cv::Mat fixturePicture(int width, int height)
{
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The max keeps a picture one pixel wide or high from dividing by zero.
            const int red = (x * 255) / std::max(1, width - 1);
            const int green = (y * 255) / std::max(1, height - 1);
            const int blue = ((x + 2 * y) % 5) * 50 + (x > width / 2 ? 30 : 0);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(blue), uint8_t(green), uint8_t(red));
        }
    }
    return picture;
}

cv::Mat flatPicture(int width, int height, cv::Vec3b colour)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(colour[0], colour[1], colour[2]));
}

cv::Mat magick(const cv::Mat &picture, const std::string &arguments)
{
    TempFolder folder;
    const std::string in = folder.file("in.ppm");
    const std::string out = folder.file("out.ppm");
    writePpm(in, picture);
    // The arguments go to the command line as they are, so callers quote what the shell would
    // split. The depth of 8 matches the maximum of 255 that readPpm insists on.
    const ToolResult result = runTool("convert " + quoted(in) + " " + arguments + " -depth 8 " + quoted(out));
    if (result.exitCode != 0)
        return {};
    return readPpm(out);
}

int maxDifference(const cv::Mat &a, const cv::Mat &b)
{
    return maxDifferenceInside(a, b, 0);
}

int maxDifferenceInside(const cv::Mat &a, const cv::Mat &b, int border)
{
    if (a.size() != b.size() || a.type() != b.type())
        throw std::invalid_argument("pictures of different sizes or kinds");
    // Twice the border must be less than either side: 3 on a 24 x 18 picture leaves 18 x 12.
    const cv::Rect inside(border, border, a.cols - 2 * border, a.rows - 2 * border);
    cv::Mat difference;
    cv::absdiff(a(inside), b(inside), difference);
    double largest = 0;
    // reshape(1) lays the three channels side by side as one plane, so a single search covers them
    // all.
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return static_cast<int>(largest);
}

} // namespace stillmark::test
