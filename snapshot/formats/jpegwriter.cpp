/*
 * Compresses RGB rows to JPEG with libjpeg and passes the bytes to a ByteSink. JpegRows owns the
 * compressor and drives it through small functions in a fixed order: create, startRows,
 * writeScanlines as often as needed, then finishRows. A libjpeg error or a failing sink jumps back
 * into whichever of these is running, which returns false, and JpegRows then throws. The
 * whole-picture writer uses the same encoder with a single block of rows.
 */
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

#include "bytebuffer.h"
#include "errors.h"
#include "rowencoder.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
// The base must stay the first member: libjpeg hands back only a pointer to it, which onError
// casts to the whole structure.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return. The text is formatted before the jump, while the
// details of the error are still in cinfo.
void onError(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    errors->base.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr, int) { }

// The compressor's output goes through a small buffer to the sink.

constexpr std::size_t outputChunk = 64 * 1024;
/// The most an APP marker holds after its length field.
constexpr std::size_t maxMarkerData = 65533;

// As with ErrorManager, base comes first so that cinfo->dest can be cast back to this type.
struct Destination
{
    jpeg_destination_mgr base;
    ByteSink *sink;
    std::vector<JOCTET> buffer;
    /// What the sink threw, thrown again once out of libjpeg.
    std::exception_ptr failure;
};

// Marks the whole buffer as free. It serves both as libjpeg's start callback and as the reset
// after each flush.
void onInit(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    destination->base.next_output_byte = destination->buffer.data();
    destination->base.free_in_buffer = destination->buffer.size();
}

// Reports failure instead of jumping, so that the catch block has ended and the exception is
// stored before failWrite leaves through longjmp.
bool flushOutput(j_compress_ptr cinfo, std::size_t size)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    try {
        destination->sink->write({ destination->buffer.data(), size });
    } catch (...) {
        destination->failure = std::current_exception();
        return false;
    }
    onInit(cinfo);
    return true;
}

void failWrite(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    std::strcpy(errors->message, "the file cannot be written");
    std::longjmp(errors->jump, 1);
}

// libjpeg calls this with the buffer full and its own counters possibly out of date, so the full
// buffer size is written rather than a length worked out from free_in_buffer.
boolean onFull(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    // Outside the handler: jumping out of a catch block would skip the exception's cleanup.
    if (!flushOutput(cinfo, destination->buffer.size()))
        failWrite(reinterpret_cast<j_common_ptr>(cinfo));
    return TRUE;
}

void onTerminate(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    // The last chunk is usually partial: with 60000 of the 65536 bytes still free, 5536 are
    // written.
    if (!flushOutput(cinfo, destination->buffer.size() - destination->base.free_in_buffer))
        failWrite(reinterpret_cast<j_common_ptr>(cinfo));
}

// The functions that call into libjpeg hold no C++ objects, so its longjmp skips no destructor.
// Each returns false with the library's text in errors->message.

bool create(jpeg_compress_struct *cinfo, ErrorManager *errors)
{
    // The error handlers and the jump target must be in place before jpeg_create_compress, which
    // can itself fail.
    cinfo->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = onError;
    errors->base.emit_message = ignoreMessage;
    if (setjmp(errors->jump))
        return false;
    jpeg_create_compress(cinfo);
    return true;
}

// The source must not be null, though its blocks may be empty.
bool startRows(
    jpeg_compress_struct *cinfo, ErrorManager *errors, int width, int height, int quality, const SourceBlocks *source)
{
    // A jump target is valid only while the function that set it is running, so each wrapper sets
    // its own before calling libjpeg.
    if (setjmp(errors->jump))
        return false;
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE); // baseline tables
    // Extra markers are accepted only between this call and the first scanline.
    jpeg_start_compress(cinfo, TRUE);
    // The source's blocks as the APP1 markers EXIF and XMP readers look for, after JFIF's.
    static const char exifName[] = "Exif\0";
    static const char xmpName[] = "http://ns.adobe.com/xap/1.0/";
    for (int k = 0; k < 2; ++k) {
        const bool exif = k == 0;
        const void *data = exif ? static_cast<const void *>(source->exif.data()) : source->xmp.data();
        const std::size_t size = exif ? source->exif.size() : source->xmp.size();
        // sizeof counts the terminating null, which belongs to both signatures: 6 bytes for EXIF
        // (four letters and two nulls) and 29 for XMP.
        const std::size_t nameSize = exif ? sizeof exifName : sizeof xmpName;
        // A block that is empty or does not fit one marker is left out and the picture is still
        // written. That allows up to 65527 bytes of EXIF or 65504 of XMP.
        if (size == 0 || nameSize + size > maxMarkerData)
            continue;
        // The length announced here must match the bytes that follow exactly, signature included.
        jpeg_write_m_header(cinfo, JPEG_APP0 + 1, static_cast<unsigned int>(nameSize + size));
        for (const char c : std::string_view(exif ? exifName : xmpName, nameSize))
            jpeg_write_m_byte(cinfo, static_cast<unsigned char>(c));
        for (std::size_t i = 0; i < size; ++i)
            jpeg_write_m_byte(cinfo, static_cast<const unsigned char *>(data)[i]);
    }
    return true;
}

bool writeScanlines(
    jpeg_compress_struct *cinfo, ErrorManager *errors, const uint8_t *rgb, int count, std::size_t rowBytes)
{
    if (setjmp(errors->jump))
        return false;
    for (int y = 0; y < count; ++y) {
        // libjpeg's row type is not const, though the compressor only reads the samples.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(y) * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    return true;
}

bool finishRows(jpeg_compress_struct *cinfo, ErrorManager *errors)
{
    if (setjmp(errors->jump))
        return false;
    // Flushes the remaining data through onTerminate, so a sink failure can still surface here.
    jpeg_finish_compress(cinfo);
    return true;
}

// m_cinfo holds the addresses of m_errors and m_destination, so an object of this class must stay
// where it was built.
class JpegRows : public RowEncoder
{
public:
    JpegRows(int width, int height, int quality, const SourceBlocks &source, ByteSink &sink)
        : m_rowBytes(std::size_t(width) * 3)
    {
        m_destination.base.init_destination = onInit;
        m_destination.base.empty_output_buffer = onFull;
        m_destination.base.term_destination = onTerminate;
        m_destination.sink = &sink;
        m_destination.buffer.resize(outputChunk);
        const bool created = create(&m_cinfo, &m_errors);
        // Set after creating, which clears the structure.
        m_cinfo.dest = &m_destination.base;
        if (!created || !startRows(&m_cinfo, &m_errors, width, height, quality, &source)) {
            // The destructor does not run for an object never made.
            jpeg_destroy_compress(&m_cinfo);
            fail();
        }
    }
    ~JpegRows() override { jpeg_destroy_compress(&m_cinfo); }

    void write(const uint8_t *rgb, int count) override
    {
        if (!writeScanlines(&m_cinfo, &m_errors, rgb, count, m_rowBytes))
            fail();
    }
    void finish() override
    {
        if (!finishRows(&m_cinfo, &m_errors))
            fail();
    }

private:
    // A stored sink exception takes precedence over the text, so the caller gets the original
    // error and not just failWrite's general message.
    [[noreturn]] void fail()
    {
        if (m_destination.failure)
            std::rethrow_exception(m_destination.failure);
        throw RuntimeError(std::string("JPEG encoder: ") + m_errors.message);
    }

    std::size_t m_rowBytes;
    ErrorManager m_errors {};
    Destination m_destination {};
    jpeg_compress_struct m_cinfo {};
};
}

// No source blocks are passed: for a whole JPEG they are added after encoding (see SourceCarrier).
void writeJpeg(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    BufferSink sink(out);
    const auto rows = jpegRows(image.width, image.height, options, {}, sink);
    rows->write(image.rgb.data(), image.height);
    rows->finish();
}

std::unique_ptr<RowEncoder> jpegRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink)
{
    // requireMaxSide takes a picture, so one without pixels carries the two dimensions.
    RgbImage size;
    size.width = width;
    size.height = height;
    requireMaxSide(size, JPEG_MAX_DIMENSION, "JPEG");
    return std::make_unique<JpegRows>(width, height, options.jpegQuality, source, sink);
}
}
