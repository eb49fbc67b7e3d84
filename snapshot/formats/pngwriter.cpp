/*
 * Encodes 8-bit RGB rows as PNG with libpng and passes the bytes to a ByteSink. PngStream owns the
 * libpng structures and calls them through small functions that catch libpng's jumps and return
 * false, which it turns into exceptions. PngRows puts the RowEncoder interface on top: building it
 * writes the header, write adds rows and finish closes the file. PngContext is shared by the
 * callbacks and PngStream, and carries the sink, the error text and any exception the sink threw.
 */
#include <csetjmp>
#include <cstring>
#include <exception>
#include <string>

#include <png.h>

#include "bytebuffer.h"
#include "errors.h"
#include "rowencoder.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
/// Where libpng's bytes go.
struct PngContext
{
    ByteSink *sink = nullptr;
    char message[256] = {};
    /// What the sink threw, thrown again once out of libpng.
    std::exception_ptr sinkFailure;
};

// libpng requires that an error handler does not return. Text beyond 255 characters is cut, and
// the zeroed last byte keeps it terminated.
void onError(png_structp png, png_const_charp message)
{
    auto *context = static_cast<PngContext *>(png_get_error_ptr(png));
    std::strncpy(context->message, message, sizeof(context->message) - 1);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void onWarning(png_structp, png_const_charp) { }

void onWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto *context = static_cast<PngContext *>(png_get_io_ptr(png));
    bool stored = true;
    try {
        context->sink->write({ data, size });
    } catch (...) {
        context->sinkFailure = std::current_exception();
        stored = false;
    }
    // Outside the handler: jumping out of a catch block would skip the exception's cleanup.
    if (!stored)
        png_error(png, "the file cannot be written");
}

// Nothing is held back here, as onWrite passes its bytes straight to the sink.
void onFlush(png_structp) { }

// The functions that call into libpng hold no C++ objects, so its longjmp skips no destructor.
// Each returns false with the library's text in context->message.

bool create(PngContext *context, png_structp *png, png_infop *info)
{
    *png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, onError, onWarning);
    *info = *png ? png_create_info_struct(*png) : nullptr;
    // Covers both failures, since info is also null when the write structure could not be made.
    if (*info == nullptr) {
        std::strcpy(context->message, "out of memory");
        return false;
    }
    return true;
}

bool writeHeader(png_structp png, png_infop info, int width, int height, int level, const SourceBlocks *source,
    png_text *xmp, PngContext *context)
{
    // Each function sets the jump target anew, because one set in a function that has returned
    // must not be jumped to.
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The same context serves as I/O pointer here and as error pointer since create, so both
    // callbacks see one state.
    png_set_write_fn(png, context, onWrite, onFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The source's blocks go before the pixels, where a reader finds them without reading the
    // rest: EXIF in eXIf, XMP in the iTXt chunk its readers look for.
    if (source && !source->exif.empty())
        png_set_eXIf_1(
            png, info, static_cast<png_uint_32>(source->exif.size()), const_cast<png_bytep>(source->exif.data()));
    if (xmp)
        png_set_text(png, info, xmp, 1);
    // Writes the chunks set so far, so the blocks above must be set before this call to come ahead
    // of the pixels.
    png_write_info(png, info);
    return true;
}

bool writeRows(png_structp png, const uint8_t *rgb, int count, std::size_t rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < count; ++y)
        png_write_row(png, rgb + std::size_t(y) * rowBytes);
    return true;
}

bool writeEnd(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Completes the compressed data and writes the closing chunk; without it the file is
    // incomplete.
    png_write_end(png, info);
    return true;
}

/// A libpng writer and its state, released with it.
class PngStream
{
public:
    explicit PngStream(PngContext &context)
        : m_context(context)
    {
        if (!create(&context, &m_png, &m_info)) {
            // The destructor does not run when the constructor throws, so the structures are
            // released here; libpng accepts null pointers for those never made.
            png_destroy_write_struct(&m_png, &m_info);
            fail();
        }
    }
    ~PngStream() { png_destroy_write_struct(&m_png, &m_info); }
    // A copy would release the same libpng structures twice.
    PngStream(const PngStream &) = delete;
    PngStream &operator=(const PngStream &) = delete;

    void header(int width, int height, int level, const SourceBlocks *source)
    {
        // Built here, outside the function that sets the jump target. Its pointers refer to the
        // source's own text, so the source must live until writeHeader returns.
        png_text xmp {};
        if (source && !source->xmp.empty()) {
            xmp.compression = PNG_ITXT_COMPRESSION_NONE;
            xmp.key = const_cast<png_charp>("XML:com.adobe.xmp");
            xmp.text = const_cast<png_charp>(source->xmp.c_str());
            // For iTXt text libpng reads the length from itxt_length, not text_length.
            xmp.itxt_length = source->xmp.size();
            xmp.lang = const_cast<png_charp>("");
            xmp.lang_key = const_cast<png_charp>("");
        }
        // The key is set only when there is XMP, so a null key means no text chunk.
        if (!writeHeader(m_png, m_info, width, height, level, source, xmp.key ? &xmp : nullptr, &m_context))
            fail();
    }
    void rows(const uint8_t *rgb, int count, std::size_t rowBytes)
    {
        if (!writeRows(m_png, rgb, count, rowBytes))
            fail();
    }
    void end()
    {
        if (!writeEnd(m_png, m_info))
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        // The sink's own exception is passed on in preference to the general text onWrite gave
        // libpng.
        if (m_context.sinkFailure)
            std::rethrow_exception(m_context.sinkFailure);
        throw RuntimeError(std::string("PNG encoder: ") + m_context.message);
    }

    // libpng keeps this object's address from create on, so it must outlive the stream and must
    // not move.
    PngContext &m_context;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

PngContext sinkContext(ByteSink &sink)
{
    PngContext context;
    context.sink = &sink;
    return context;
}

class PngRows : public RowEncoder
{
public:
    PngRows(int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink)
        : m_rowBytes(std::size_t(width) * 3)
        , m_context(sinkContext(sink))
        , m_stream(m_context)
    {
        // If this throws, m_stream is already complete, so its destructor releases the libpng
        // structures.
        m_stream.header(width, height, options.pngCompressionLevel, &source);
    }
    void write(const uint8_t *rgb, int count) override { m_stream.rows(rgb, count, m_rowBytes); }
    void finish() override { m_stream.end(); }

private:
    std::size_t m_rowBytes;
    // Declared before m_stream on purpose: members are built in this order and destroyed in
    // reverse, so the context exists for as long as libpng can use it.
    PngContext m_context;
    PngStream m_stream;
};
}

void writePng(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    BufferSink sink(out);
    // The source blocks are empty because a whole PNG gets its source fields after encoding.
    PngRows rows(image.width, image.height, options, {}, sink);
    rows.write(image.rgb.data(), image.height);
    rows.finish();
}

std::unique_ptr<RowEncoder> pngRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink)
{
    return std::make_unique<PngRows>(width, height, options, source, sink);
}
}
