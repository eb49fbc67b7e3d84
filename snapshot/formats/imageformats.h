#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rgbimage.h"
#include "rowencoder.h"
#include "stillsource.h"

namespace stillmark
{
class ByteBuffer;

/// Settings of the writers. The defaults are what every snapshot uses; the struct exists so
/// tools and benchmarks can vary them without touching the writers.
struct WriteOptions
{
    int jpegQuality = 80;
    int pngCompressionLevel = 5;
    /// Quality the JPEG 2000 encoder aims at, as peak signal-to-noise ratio in dB; 0 for
    /// lossless coding.
    double jpeg2000Psnr = 40.0;
    /// Blank border kept around the picture on PDF and PostScript pages, in points.
    double pageMargin = 36.0;
    /// Where the picture comes from, recorded in the file where its type can hold it; nothing
    /// is recorded without it.
    std::optional<StillSource> source;
    /// Each file flushed to disk before it takes its name; a batch turns this off and syncs
    /// once at its end.
    bool durable = true;
};

inline constexpr WriteOptions defaultWriteOptions {};

/// How a file type records a still's source.
enum class SourceCarrier
{
    /// It records none.
    None,
    /// EXIF and XMP, added through Exiv2 after encoding (JPEG, PNG).
    ExifAndXmp,
    /// XMP only, added through Exiv2 after encoding (JPEG 2000's file format).
    Xmp,
    /// The writer records it in the type's own fields: a PDF's document information, a GIF
    /// comment, a TIFF's tags (EXIF's Software and ImageDescription, and XMP).
    Writer,
};

using EncodeFunction = void (*)(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);

/// One file type the program can write. The table of them is fixed and ordered as the save
/// dialog lists them, so a 1-based position in it is a stable setting value.
struct ImageFormat
{
    /// Text of the save dialog's type list, e.g. "(JPG) JPEG Bitmap".
    std::string_view caption;
    /// The dialog's file pattern, e.g. "*.jpg".
    std::string_view pattern;
    /// Lower-case extensions that select this type; the first is the one the pattern shows.
    std::span<const std::string_view> extensions;
    /// Short name for messages, e.g. "JPEG".
    std::string_view name;
    EncodeFunction encode;
    /// The file keeps every pixel of a 24-bit picture exactly.
    bool lossless;
    SourceCarrier sourceCarrier;
    /// Its encoder for a picture written row by row (see RowWriter); null when the type is
    /// only written whole.
    RowEncoderFunction rows;
};

/// The nineteen types in the save dialog's order.
std::span<const ImageFormat> formatTable();

/// The type an extension (without the dot, any case) selects, or nullptr if none does.
const ImageFormat *formatForExtension(std::string_view extension);

/// The type a file name's extension selects; JPEG when the name has no known extension.
const ImageFormat &formatForPath(std::string_view path);

/// Encodes the picture in memory, with options.source recorded where the format can hold it
/// (a failure to record it only logs a warning). Throws InvalidArgument for a picture the
/// format cannot hold and RuntimeError when the codec library fails.
std::vector<uint8_t> encodeImage(
    const RgbImage &image, const ImageFormat &format, const WriteOptions &options = defaultWriteOptions);

/// Writes the picture to path in the format its extension names, creating or replacing the
/// file. The new content goes to a temporary file in the same folder that is renamed into
/// place, so on any failure an existing file is untouched and nothing partial remains; the
/// RuntimeError then names the path and the system's reason. Safe to call from any thread.
void writeImage(const RgbImage &image, const std::string &path, const WriteOptions &options = defaultWriteOptions);
}
