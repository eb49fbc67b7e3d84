/*
 * Encodes an RGB picture as JPEG 2000 through OpenJPEG, as a JP2 file or as a bare codestream.
 * Both entry points run the same function, which sets the coding parameters, splits the
 * interleaved pixels into three planes and lets the library write through callbacks into the
 * ByteBuffer. A Jpeg2000Context on that function's stack ties the callbacks to the buffer and
 * collects the error text. Callbacks report failure by return value, and the RuntimeError is
 * thrown only after the library's objects are released.
 */
#include <algorithm>
#include <string>

#include <openjpeg.h>

#include "bytebuffer.h"
#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
struct Jpeg2000Context
{
    ByteBuffer *out;
    std::string error;
};

// OpenJPEG is C code that an exception must not unwind through, so a failed write becomes the -1
// the library takes as an error.
OPJ_SIZE_T onWrite(void *data, OPJ_SIZE_T size, void *user)
{
    try {
        static_cast<Jpeg2000Context *>(user)->out->write(data, size);
    } catch (...) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    return size;
}

// The encoder goes back to fill in lengths it learns only after writing the data, so the output
// must be seekable.
OPJ_BOOL onSeek(OPJ_OFF_T position, void *user)
{
    if (position < 0)
        return OPJ_FALSE;
    try {
        static_cast<Jpeg2000Context *>(user)->out->seek(static_cast<std::size_t>(position));
    } catch (...) {
        return OPJ_FALSE;
    }
    return OPJ_TRUE;
}

// The count is relative and may be negative: at position 100, a skip of -20 seeks to 80 and
// returns -20. A target before the start is refused by onSeek and gives -1.
OPJ_OFF_T onSkip(OPJ_OFF_T count, void *user)
{
    ByteBuffer &out = *static_cast<Jpeg2000Context *>(user)->out;
    return onSeek(static_cast<OPJ_OFF_T>(out.position()) + count, user) ? count : -1;
}

void onError(const char *message, void *user)
{
    auto *context = static_cast<Jpeg2000Context *>(user);
    // The first message is kept, as later ones tend to be consequences of it. Trailing newlines go
    // because the text ends up inside an exception message.
    if (context->error.empty()) {
        context->error = message;
        while (!context->error.empty() && context->error.back() == '\n')
            context->error.pop_back();
    }
}

void ignoreMessage(const char *, void *) { }

// Each wavelet level halves the picture; OpenJPEG refuses levels that would make it
// smaller than one pixel, so a thumbnail-sized picture gets fewer than the usual six.
int resolutionsFor(const RgbImage &image)
{
    // Counting starts at one for the full-size picture. A shorter side of 5 gives 3, since 5 >> 2
    // is 1 but 5 >> 3 is 0; a side of 32 or more reaches 6.
    int resolutions = 1;
    const int side = std::min(image.width, image.height);
    while (resolutions < 6 && (side >> resolutions) > 0)
        ++resolutions;
    return resolutions;
}

void writeJpeg2000(const RgbImage &image, const WriteOptions &options, OPJ_CODEC_FORMAT codecFormat, ByteBuffer &out)
{
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // A quality target rather than a size ratio: a ratio starves small pictures, whose
    // headers eat most of the budget, and wastes bytes on flat ones.
    if (options.jpeg2000Psnr > 0) {
        // With a single layer, only entry 0 of the quality or rate arrays is used.
        parameters.cp_fixed_quality = 1;
        parameters.tcp_distoratio[0] = static_cast<float>(options.jpeg2000Psnr);
        parameters.irreversible = 1;
    } else {
        parameters.cp_disto_alloc = 1;
        parameters.tcp_rates[0] = 0; // reversible wavelet, every bit kept
    }
    // Decorrelates red, green and blue before coding; it needs three components of equal size, as
    // set up below.
    parameters.tcp_mct = 1;
    parameters.numresolution = resolutionsFor(image);

    opj_image_cmptparm_t components[3] = {};
    for (opj_image_cmptparm_t &component : components) {
        component.dx = 1;
        component.dy = 1;
        component.w = static_cast<OPJ_UINT32>(image.width);
        component.h = static_cast<OPJ_UINT32>(image.height);
        component.prec = 8;
        component.sgnd = 0;
    }
    opj_image_t *picture = opj_image_create(3, components, OPJ_CLRSPC_SRGB);
    if (picture == nullptr)
        throw RuntimeError("JPEG 2000 encoder: out of memory");
    // opj_image_create leaves the image's extent at zero, so it must be set here or there would be
    // no area to encode.
    picture->x1 = static_cast<OPJ_UINT32>(image.width);
    picture->y1 = static_cast<OPJ_UINT32>(image.height);
    // The planes hold width * height samples but this count comes from the vector, so rgb must
    // hold exactly width * height * 3 bytes.
    const std::size_t pixels = image.rgb.size() / 3;
    for (int channel = 0; channel < 3; ++channel) {
        OPJ_INT32 *plane = picture->comps[channel].data;
        for (std::size_t i = 0; i < pixels; ++i)
            plane[i] = image.rgb[i * 3 + static_cast<std::size_t>(channel)];
    }

    Jpeg2000Context context { &out, {} };
    opj_codec_t *codec = opj_create_compress(codecFormat);
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec != nullptr && stream != nullptr;
    if (ok) {
        opj_set_error_handler(codec, onError, &context);
        opj_set_warning_handler(codec, ignoreMessage, &context);
        opj_set_info_handler(codec, ignoreMessage, &context);
        // The null argument is the function that would free the user data: the context is on the
        // stack and must outlive the stream.
        opj_stream_set_user_data(stream, &context, nullptr);
        opj_stream_set_write_function(stream, onWrite);
        opj_stream_set_seek_function(stream, onSeek);
        opj_stream_set_skip_function(stream, onSkip);
        // Each step needs the one before it, and the chain stops at the first failure, leaving its
        // message in context.error.
        ok = opj_setup_encoder(codec, &parameters, picture) && opj_start_compress(codec, picture, stream)
            && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    if (stream != nullptr)
        opj_stream_destroy(stream);
    if (codec != nullptr)
        opj_destroy_codec(codec);
    opj_image_destroy(picture);
    if (!ok)
        throw RuntimeError(
            "JPEG 2000 encoder: " + (context.error.empty() ? std::string("encoding failed") : context.error));
}
}

void writeJp2(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    writeJpeg2000(image, options, OPJ_CODEC_JP2, out);
}

void writeJ2k(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    writeJpeg2000(image, options, OPJ_CODEC_J2K, out);
}
}
