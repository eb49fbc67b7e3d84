// formats_encode INPUT.ppm OUTPUT.ext  - writes a binary PPM in the type OUTPUT's extension names.
// formats_encode --frame OUTPUT.ext    - writes the benchmarks' 720 x 576 frame-like picture.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "errors.h"
#include "imageformats.h"
#include "testpictures.h"

namespace
{
bool readPpm(const std::string &path, stillmark::RgbImage &image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(in >> magic >> image.width >> image.height >> maxValue) || magic != "P6" || maxValue != 255)
        return false;
    in.get(); // the single blank after the header
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    return static_cast<bool>(
        in.read(reinterpret_cast<char *>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())));
}
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: formats_encode INPUT.ppm|--frame OUTPUT\n";
        return 2;
    }
    stillmark::RgbImage image;
    if (std::string(argv[1]) == "--frame") {
        image = stillmark::test::naturalPicture(720, 576);
    } else if (!readPpm(argv[1], image)) {
        std::cerr << argv[1] << ": not a binary PPM with 8-bit samples\n";
        return 1;
    }
    try {
        stillmark::writeImage(image, argv[2]);
    } catch (const stillmark::Exception &error) {
        std::cerr << error.message() << "\n";
        return 1;
    }
    return 0;
}
