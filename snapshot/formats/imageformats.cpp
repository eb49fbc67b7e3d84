/*
 * Chooses an image format from a file name, encodes the picture in memory and puts the result on
 * disk. One constant table ties extensions to writer functions, and the lookups hand out
 * references into it. writeImage runs the whole path: formatForPath picks the row, encodeImage
 * checks the picture, calls that row's writer and adds source fields where the format takes them
 * afterwards, and replaceFile swaps the finished bytes in. Since encoding ends before the disk is
 * touched, a failing writer leaves an existing file alone.
 */
#include "imageformats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "atomicfile.h"
#include "bytebuffer.h"
#include "errors.h"
#include "sourcefields.h"
#include "writers.h"

namespace stillmark
{
namespace
{
using Extensions = std::array<std::string_view, 1>;

// Entries are lower case and have no dot, because formatForExtension lowers the wanted text and
// compares it exactly; an entry with a capital would never match.
constexpr std::array<std::string_view, 4> jpegExt { "jpg", "jpeg", "jpe", "jfif" };
constexpr Extensions gifExt { "gif" };
constexpr std::array<std::string_view, 2> tifExt { "tif", "tiff" };
constexpr Extensions pcxExt { "pcx" };
constexpr Extensions pngExt { "png" };
constexpr Extensions bmpExt { "bmp" };
constexpr Extensions tgaExt { "tga" };
constexpr Extensions pxmExt { "pxm" };
constexpr Extensions ppmExt { "ppm" };
constexpr Extensions pgmExt { "pgm" };
constexpr Extensions pbmExt { "pbm" };
constexpr Extensions jp2Ext { "jp2" };
constexpr Extensions j2kExt { "j2k" };
constexpr Extensions wmfExt { "wmf" };
constexpr Extensions emfExt { "emf" };
constexpr Extensions pdfExt { "pdf" };
constexpr Extensions psExt { "ps" };
constexpr Extensions wbmpExt { "wbmp" };
constexpr Extensions dcxExt { "dcx" };

// The Netpbm rows share one writer: the file's kind follows the picture, which is
// always colour here, so every one of them is a P6 pixmap.
const std::array<ImageFormat, 19> formats { {
    { "(JPG) JPEG Bitmap", "*.jpg", jpegExt, "JPEG", writers::writeJpeg, false, SourceCarrier::ExifAndXmp,
        writers::jpegRows },
    { "(GIF) CompuServe Bitmap", "*.gif", gifExt, "GIF", writers::writeGif, false, SourceCarrier::Writer, nullptr },
    { "(TIF) TIFF Bitmap", "*.tif", tifExt, "TIFF", writers::writeTiff, true, SourceCarrier::Writer, nullptr },
    { "(PCX) PaintBrush", "*.pcx", pcxExt, "PCX", writers::writePcx, true, SourceCarrier::None, nullptr },
    { "(PNG) Portable Network Graphics", "*.png", pngExt, "PNG", writers::writePng, true, SourceCarrier::ExifAndXmp,
        writers::pngRows },
    { "(BMP) Windows & OS/2 Bitmap", "*.bmp", bmpExt, "BMP", writers::writeBmp, true, SourceCarrier::None,
        writers::bmpRows },
    { "(TGA) Targa Bitmap", "*.tga", tgaExt, "TGA", writers::writeTga, true, SourceCarrier::None, nullptr },
    { "(PXM) Portable PixMap", "*.pxm", pxmExt, "PPM", writers::writePnm, true, SourceCarrier::None, writers::pnmRows },
    { "(PPM) Portable PixMap", "*.ppm", ppmExt, "PPM", writers::writePnm, true, SourceCarrier::None, writers::pnmRows },
    { "(PGM) Portable GreyMap", "*.pgm", pgmExt, "PPM", writers::writePnm, true, SourceCarrier::None,
        writers::pnmRows },
    { "(PBM) Portable Bitmap", "*.pbm", pbmExt, "PPM", writers::writePnm, true, SourceCarrier::None, writers::pnmRows },
    { "(JP2) JPEG2000", "*.jp2", jp2Ext, "JPEG 2000", writers::writeJp2, false, SourceCarrier::Xmp, nullptr },
    { "(J2K) JPEG2000 Code Stream", "*.j2k", j2kExt, "JPEG 2000 code stream", writers::writeJ2k, false,
        SourceCarrier::None, nullptr },
    { "(WMF) Windows Metafile", "*.wmf", wmfExt, "WMF", writers::writeWmf, true, SourceCarrier::None, nullptr },
    { "(EMF) Enhanced Windows Metafile", "*.emf", emfExt, "EMF", writers::writeEmf, true, SourceCarrier::None,
        nullptr },
    { "(PDF) Adobe PDF", "*.pdf", pdfExt, "PDF", writers::writePdf, true, SourceCarrier::Writer, nullptr },
    { "(PS) PostScript Level 2", "*.ps", psExt, "PostScript", writers::writePostScript, true, SourceCarrier::None,
        nullptr },
    { "(WBMP) Wireless Bitmap", "*.wbmp", wbmpExt, "WBMP", writers::writeWbmp, false, SourceCarrier::None, nullptr },
    { "(DCX) Multipage PCX", "*.dcx", dcxExt, "DCX", writers::writeDcx, true, SourceCarrier::None, nullptr },
} };

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be, as in UTF-8 names.
std::string lowerCase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}
}

// The span points at the static table, so it stays valid and can be kept without copying.
std::span<const ImageFormat> formatTable()
{
    return formats;
}

// Expects the extension without its dot, in either case. The pointer leads into the static table,
// so nobody frees it; null means that no row lists the extension.
const ImageFormat *formatForExtension(std::string_view extension)
{
    const std::string wanted = lowerCase(extension);
    for (const ImageFormat &format : formats) {
        if (std::find(format.extensions.begin(), format.extensions.end(), wanted) != format.extensions.end())
            return &format;
    }
    return nullptr;
}

const ImageFormat &formatForPath(std::string_view path)
{
    // The folder part is cut off first, so a dot in it does not count: "/stills.png/frame" has no
    // extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // The last dot decides: "a.tif.PNG" gives "PNG" and so the PNG row. A name ending in a dot
    // gives an empty extension, which matches no row.
    if (dot != std::string_view::npos) {
        if (const ImageFormat *format = formatForExtension(name.substr(dot + 1)))
            return *format;
    }
    // A missing or unknown extension falls back to the first row, JPEG, so moving that row changes
    // what such names are saved as. The path itself is not altered.
    return formats.front();
}

std::vector<uint8_t> encodeImage(const RgbImage &image, const ImageFormat &format, const WriteOptions &options)
{
    // Has to come before the casts below, where a negative side would turn into a huge unsigned
    // number.
    if (image.width <= 0 || image.height <= 0)
        throw InvalidArgument("Cannot save an empty picture (" + std::to_string(image.width) + " x "
            + std::to_string(image.height) + " pixels).");
    // Each side is widened before multiplying, so the product is not formed in int. A 720 x 576
    // picture needs 1244160 bytes.
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    // Writers step through the pixels by width and height, so a shorter buffer would be read past
    // its end.
    if (image.rgb.size() != expected)
        throw InvalidArgument("The picture holds " + std::to_string(image.rgb.size()) + " bytes; "
            + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels need "
            + std::to_string(expected) + ".");
    ByteBuffer out;
    format.encode(image, options, out);
    // Only the types Exiv2 fills need it: a writer records the source itself, or the type holds none.
    if (options.source
        && (format.sourceCarrier == SourceCarrier::ExifAndXmp || format.sourceCarrier == SourceCarrier::Xmp))
        return withSourceFields(out.takeBytes(), format, *options.source);
    return out.takeBytes();
}

void writeImage(const RgbImage &image, const std::string &path, const WriteOptions &options)
{
    const ImageFormat &format = formatForPath(path);
    std::vector<uint8_t> bytes;
    // Each error is thrown again as its own type, so callers can still tell a bad argument from a
    // failed encoder; exceptions of other types pass through unchanged.
    try {
        bytes = encodeImage(image, format, options);
    } catch (const InvalidArgument &error) {
        // The caller shows this message alone, so it has to say which file was meant.
        throw InvalidArgument("Cannot save \"" + path + "\": " + error.message());
    } catch (const RuntimeError &error) {
        throw RuntimeError("Cannot save \"" + path + "\": " + error.message());
    }
    // Stays outside the try block because its errors already begin with "Cannot save" and the
    // path, which would otherwise appear twice.
    replaceFile(path, bytes, options.durable);
}
}
