/*
 * Encodes a picture as an uncompressed 8-bit RGB TIFF by letting libtiff write into a ByteBuffer
 * through callbacks instead of into a file. writeTiff prepares the source texts, opens the
 * encoder, sets the tags, writes the rows and the directory, and closes. One TiffContext links the
 * two sides: the I/O callbacks reach the buffer through it, and the error handler leaves its
 * message there for the exception. A failed encoding step ends in a RuntimeError, whereas a source
 * packet that cannot be built only costs the file its source.
 */
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

#include <tiffio.h>

#include "bytebuffer.h"
#include "errors.h"
#include "formatslog.h"
#include "sourcefields.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
// Handed to libtiff both as client handle and as handler data, so it has to stay in place until
// TIFFClose returns. The buffer belongs to writeTiff's caller.
struct TiffContext
{
    ByteBuffer *out;
    std::string error;
};

ByteBuffer &bufferOf(thandle_t handle)
{
    return *static_cast<TiffContext *>(handle)->out;
}

tmsize_t onRead(thandle_t, void *, tmsize_t)
{
    return 0;
}

tmsize_t onWrite(thandle_t handle, void *data, tmsize_t size)
{
    // An exception must not travel through libtiff's C code; a count of 0 makes it see a failed
    // write instead.
    try {
        bufferOf(handle).write(data, static_cast<std::size_t>(size));
    } catch (...) {
        return 0;
    }
    return size;
}

toff_t onSeek(thandle_t handle, toff_t offset, int whence)
{
    ByteBuffer &buffer = bufferOf(handle);
    // SEEK_SET keeps the base at 0. The offset is unsigned, so a step backwards arrives as a huge
    // number and the addition wraps round to the right position.
    std::size_t base = 0;
    if (whence == SEEK_CUR)
        base = buffer.position();
    else if (whence == SEEK_END)
        base = buffer.size();
    try {
        buffer.seek(base + static_cast<std::size_t>(offset));
    } catch (...) {
        return static_cast<toff_t>(-1);
    }
    return buffer.position();
}

int onClose(thandle_t)
{
    return 0;
}

toff_t onSize(thandle_t handle)
{
    return bufferOf(handle).size();
}

int onMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void onUnmap(thandle_t, void *, toff_t) { }

int onError(TIFF *, void *userData, const char *, const char *format, va_list args)
{
    auto *context = static_cast<TiffContext *>(userData);
    // Keeps the first message, since later ones tend to follow from it; text beyond 511 bytes is
    // cut off.
    if (context->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        context->error = text;
    }
    return 1; // handled: keep libtiff from printing to stderr
}

int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct TiffSource
{
    std::string software;
    std::string description;
    std::string xmp;
};

// The source as the tags Exiv2 would give it (Software, ImageDescription, XMLPacket), set by
// libtiff while it writes: rewriting the whole file through Exiv2 afterwards cost two
// milliseconds a still in a batch, most of it the allocator fetching fresh pages for copies.
// Made before libtiff starts, so that a failure only leaves the fields out.
std::optional<TiffSource> tiffSource(const WriteOptions &options)
{
    const SourceFields fields = options.source ? sourceFields(*options.source) : SourceFields();
    if (fields.empty())
        return std::nullopt;
    TiffSource source;
    try {
        source.xmp = sourceXmpPacket(fields);
    } catch (const std::exception &error) {
        formatsWarning(std::string("The TIFF file is saved without its source: ") + error.what());
        return std::nullopt;
    }
    // sourceFields puts the program first when it is known, so looking at the front item is
    // enough.
    if (fields.front().name == "Program")
        source.software = fields.front().value;
    source.description = sourceLine(fields);
    return source;
}

bool setSourceTags(TIFF *tiff, const TiffSource &source)
{
    // Without a known program the Software tag is left out rather than written empty. The XMP
    // packet is passed as a byte count and data, not as a terminated string.
    return (source.software.empty() || TIFFSetField(tiff, TIFFTAG_SOFTWARE, source.software.c_str()))
        && TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, source.description.c_str())
        && TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(source.xmp.size()), source.xmp.data());
}
}

void writeTiff(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    const std::optional<TiffSource> source = tiffSource(options);

    TiffContext context { &out, {} };
    TIFFOpenOptions *openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, onError, &context);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, onWarning, &context);
    // "m": no memory mapping, the buffer is not a file.
    TIFF *tiff = TIFFClientOpenExt(
        "snapshot", "wm", &context, onRead, onWrite, onSeek, onClose, onSize, onMap, onUnmap, openOptions);
    // libtiff has taken over the handlers by now, so the options can go whether or not the open
    // worked; the context must stay.
    TIFFOpenOptionsFree(openOptions);
    if (tiff == nullptr)
        throw RuntimeError("TIFF encoder: " + (context.error.empty() ? std::string("cannot start") : context.error));

    const auto width = static_cast<uint32_t>(image.width);
    // The chain stops at the first tag refused. Rows per strip comes late because
    // TIFFDefaultStripSize works from the width, samples, depth and compression set before it.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width)
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height))
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 72.0)
        && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 72.0) && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0))
        && (!source || setSourceTags(tiff, *source));
    for (int y = 0; ok && y < image.height; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uint8_t *>(image.row(y)), static_cast<uint32_t>(y), 0) == 1;
    // Written explicitly because TIFFClose returns no result to check.
    if (ok)
        ok = TIFFWriteDirectory(tiff) == 1;
    // Closed before the throw below, or a failed write would leak the handle.
    TIFFClose(tiff);
    if (!ok)
        throw RuntimeError("TIFF encoder: " + (context.error.empty() ? std::string("write failed") : context.error));
}
}
