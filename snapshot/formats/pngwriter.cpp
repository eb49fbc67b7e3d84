#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

#include "bytebuffer.h"
#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
struct PngContext
{
    ByteBuffer *out;
    char message[256];
};

void onError(png_structp png, png_const_charp message)
{
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    std::strncpy(context->message, message, sizeof(context->message) - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

void onWrite(png_structp png, png_bytep data, png_size_t size)
{
    bool stored = true;
    try {
        static_cast<PngContext *>(png_get_io_ptr(png))->out->write(data, size);
    } catch (...) {
        stored = false;
    }
    // Outside the handler: jumping out of a catch block would skip the exception's cleanup.
    if (!stored)
        png_error(png, "out of memory");
}

void onFlush(png_structp) { }

// Holds no C++ objects, so the longjmp out of libpng skips no destructor. Returns false
// with the library's text in context->message.
bool compress(const RgbImage &image, int level, PngContext *context)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, onError, onWarning);
    if (png == nullptr) {
        std::strcpy(context->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (info == nullptr)
            std::strcpy(context->message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, context, onWrite, onFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}

void writePng(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    PngContext context { &out, {} };
    if (!compress(image, options.pngCompressionLevel, &context))
        throw RuntimeError(std::string("PNG encoder: ") + context.message);
}
}
