#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "bytebuffer.h"
#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    errors->base.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr, int) { }

// Holds no C++ objects, so the longjmp out of libjpeg skips no destructor. Returns
// false with the library's text in errors->message.
bool compress(const RgbImage &image, int quality, ErrorManager *errors, unsigned char **data, unsigned long *size)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors->base);
    errors->base.error_exit = onError;
    errors->base.emit_message = ignoreMessage;
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE); // baseline tables
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}

void writeJpeg(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    requireMaxSide(image, JPEG_MAX_DIMENSION, "JPEG");
    ErrorManager errors {};
    unsigned char *data = nullptr;
    unsigned long size = 0;
    const bool ok = compress(image, options.jpegQuality, &errors, &data, &size);
    if (ok)
        out.write(data, size);
    std::free(data);
    if (!ok)
        throw RuntimeError(std::string("JPEG encoder: ") + errors.message);
}
}
