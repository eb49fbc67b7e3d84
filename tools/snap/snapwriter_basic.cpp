/*
 * Converts a decoded frame to packed RGB and writes it as PNG through libpng or as binary PPM,
 * chosen by the extension. The data goes to a ".part" file that is renamed at the end, so a failed
 * write leaves an existing picture at the path as it was.
 */
#include "snapwriter.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <png.h>

namespace stillmark::snap {

namespace {

// Source pixels are four bytes, blue first, and the fourth is dropped. Rows start `stride` bytes
// apart, which may be more than width * 4, so each row's start is computed afresh; the target rows
// are packed.
std::vector<uint8_t> toRgb(const media::VideoFrame& frame)
{
    std::vector<uint8_t> rgb(size_t(frame.width) * frame.height * 3);
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* source = frame.pixels.data() + size_t(y) * frame.stride;
        uint8_t* target = rgb.data() + size_t(y) * frame.width * 3;
        for (int x = 0; x < frame.width; ++x, source += 4, target += 3) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
        }
    }
    return rgb;
}

// setjmp lives here alone, with no C++ object alive across it.
bool encodePng(FILE* file, const uint8_t* rgb, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, as it is also null when the write struct could not be
    // made.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error handler given, libpng reports an error in the calls below by jumping back here
    // with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 5);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + size_t(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeSnapshot(const media::VideoFrame& frame, const std::string& path, std::string& error)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // Lets "A.PNG" match ".png". The cast matters because tolower is undefined for negative char
    // values.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".png" && extension != ".ppm") {
        error = "unknown image type '" + extension + "' (this build writes .png and .ppm)";
        return false;
    }
    const std::vector<uint8_t> rgb = toRgb(frame);
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temporary;
        return false;
    }
    bool written = false;
    if (extension == ".png") {
        written = encodePng(file, rgb.data(), frame.width, frame.height);
    } else {
        written = std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height) > 0
            && std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    }
    // fclose stands first so the file is closed even after a failed write. Its result counts too,
    // since buffered bytes may reach the disk only now.
    written = std::fclose(file) == 0 && written;
    std::error_code ec;
    if (written)
        std::filesystem::rename(temporary, path, ec);
    if (!written || ec) {
        // This overwrites `ec`, so the rename's result has to be tested before it.
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace stillmark::snap
