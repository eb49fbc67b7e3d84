/*
 * Records a still's source fields as EXIF and XMP through Exiv2, and reads them back. The fields
 * go into a finished file, into separate blocks for a row encoder, or into a bare XMP packet, and
 * all three build on xmpPacket(). One table maps field names to XMP keys for writing and reading,
 * so what is stored under a key is found there again. Work with Exiv2 is done while holding the
 * lock from exiv2Turn(). The two functions that add a source to a picture log their failures and
 * carry on, while the other two throw RuntimeError.
 */
#include "sourcefields.h"

#include <exception>
#include <mutex>
#include <string>
#include <string_view>

#include <exiv2/exiv2.hpp>

#include "errors.h"
#include "formatslog.h"

namespace stillmark
{
namespace
{
// Where each item goes in XMP: the program where every XMP reader looks for it, the rest in
// the program's own namespace.
struct XmpItem
{
    // Must match the SourceField name exactly; a field whose name has no row here is left out of
    // the packet.
    std::string_view field;
    const char *key;
};
// The order of the rows is also the order in which readExiv2SourceFields() returns the fields.
constexpr XmpItem xmpItems[] {
    { "Program", "Xmp.xmp.CreatorTool" },
    { "Disc", "Xmp.stillmark.Disc" },
    { "Title", "Xmp.stillmark.Title" },
    { "Chapter", "Xmp.stillmark.Chapter" },
    { "Time", "Xmp.stillmark.Time" },
    { "Frame", "Xmp.stillmark.Frame" },
    { "Display aspect", "Xmp.stillmark.DisplayAspect" },
    { "Deinterlaced", "Xmp.stillmark.Deinterlaced" },
};

void logExiv2(int level, const char *message)
{
    if (level >= Exiv2::LogMsg::warn && message != nullptr) {
        std::string text = message;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        formatsWarning("Exiv2: " + text);
    }
}

// The callback Exiv2 uses around its namespace registry; `mutex` is the pointer handed to
// XmpParser::initialize().
void xmpLock(void *mutex, bool lock)
{
    if (lock)
        static_cast<std::mutex *>(mutex)->lock();
    else
        static_cast<std::mutex *>(mutex)->unlock();
}

// Exiv2 0.27 keeps global state (the XMP toolkit, the namespace registry, the log handler)
// and promises thread safety only for registering namespaces, given a lock at initialisation:
// a snapshot and a batch's worker threads take turns here instead. A turn lasts a fraction of
// a millisecond.
std::unique_lock<std::mutex> exiv2Turn()
{
    // Static because Exiv2 keeps the address and passes it to xmpLock() on later calls.
    static std::mutex toolkitMutex;
    static std::once_flag initialised;
    // Threads that arrive during the first call wait here until it is done. The log handler is set
    // first, so that messages from the XMP setup reach the program's log too.
    std::call_once(initialised, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(logExiv2);
        Exiv2::XmpParser::initialize(xmpLock, &toolkitMutex);
        // Has to happen before any "Xmp.stillmark." key is used: Exiv2 throws on a key whose
        // prefix it does not know.
        Exiv2::XmpProperties::registerNs(sourceXmpNamespace, "stillmark");
    });
    static std::mutex turn;
    // The caller keeps the returned lock in a named variable for as long as it uses Exiv2. The
    // mutex is not recursive, so code that holds the turn must not ask for it again; the helpers
    // xmpPacket() and putExif() therefore leave it to their callers.
    return std::unique_lock(turn);
}

std::vector<uint8_t> fileBytes(Exiv2::BasicIo &io)
{
    if (io.open() != 0)
        throw RuntimeError("the rewritten file cannot be read back");
    std::vector<uint8_t> bytes(io.size());
    const long got = bytes.empty() ? 0 : io.read(bytes.data(), static_cast<long>(bytes.size()));
    io.close();
    // A short read is an error, so that a truncated picture is never returned as the result.
    if (got != static_cast<long>(bytes.size()))
        throw RuntimeError("the rewritten file cannot be read back");
    return bytes;
}

// Compact, and without the toolkit's 2 KB of padding for editing in place: a third of a
// small JPEG otherwise. The caller holds the turn.
std::string xmpPacket(const SourceFields &fields)
{
    Exiv2::XmpData xmp;
    for (const SourceField &field : fields) {
        for (const XmpItem &item : xmpItems) {
            if (item.field == field.name)
                xmp[item.key] = field.value;
        }
    }
    std::string packet;
    // The closing 1 is the padding in bytes; 0 would select the toolkit's default of 2 KB.
    // encode() reports failure by its return value, which is turned into an exception here.
    if (Exiv2::XmpParser::encode(
            packet, xmp, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting, 1)
        != 0)
        throw RuntimeError("the XMP packet cannot be made");
    return packet;
}

// EXIF's Software and ImageDescription.
void putExif(Exiv2::ExifData &exif, const SourceFields &fields)
{
    for (const SourceField &field : fields) {
        if (field.name == "Program")
            exif["Exif.Image.Software"] = field.value;
    }
    // The line holds the items as one text, which readExiv2SourceFields() parses when the XMP
    // gives no source.
    exif["Exif.Image.ImageDescription"] = sourceLine(fields);
}

std::vector<uint8_t> embed(const std::vector<uint8_t> &file, SourceCarrier carrier, const SourceFields &fields)
{
    // Declared first, so it is released last, after the image has been destroyed.
    const auto turn = exiv2Turn();
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    if (image.get() == nullptr)
        throw RuntimeError("Exiv2 does not know the file's type");
    // What the encoder wrote is read first, so that writing keeps it.
    image->readMetadata();
    if (carrier == SourceCarrier::ExifAndXmp)
        putExif(image->exifData(), fields);
    // The finished packet is written as it stands. Without writeXmpFromPacket(true),
    // writeMetadata() would encode a packet of its own from the XMP data and bring the padding
    // back.
    image->setXmpPacket(xmpPacket(fields));
    image->writeXmpFromPacket(true);
    image->writeMetadata();
    return fileBytes(image->io());
}
}

std::vector<uint8_t> withSourceFields(std::vector<uint8_t> file, const ImageFormat &format, const StillSource &source)
{
    if (format.sourceCarrier != SourceCarrier::ExifAndXmp && format.sourceCarrier != SourceCarrier::Xmp)
        return file;
    const SourceFields fields = sourceFields(source);
    if (fields.empty())
        return file;
    try {
        // embed() returns a new vector and leaves `file` alone, so after a failure the encoder's
        // own bytes can still be returned.
        return embed(file, format.sourceCarrier, fields);
    } catch (const std::exception &error) {
        formatsWarning("The " + std::string(format.name) + " file is saved without its source: " + error.what());
    } catch (...) {
        formatsWarning("The " + std::string(format.name) + " file is saved without its source.");
    }
    return file;
}

SourceBlocks sourceBlocks(const StillSource &source)
{
    const SourceFields fields = sourceFields(source);
    if (fields.empty())
        return {};
    try {
        const auto turn = exiv2Turn();
        Exiv2::ExifData exif;
        putExif(exif, fields);
        Exiv2::Blob tiff;
        Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
        // Both blocks succeed or neither does: if the packet cannot be made, the exception drops
        // the EXIF block as well and empty blocks are returned.
        return { std::vector<uint8_t>(tiff.begin(), tiff.end()), xmpPacket(fields) };
    } catch (const std::exception &error) {
        formatsWarning(std::string("The picture is saved without its source: ") + error.what());
    } catch (...) {
        formatsWarning("The picture is saved without its source.");
    }
    return {};
}

std::string sourceXmpPacket(const SourceFields &fields)
{
    try {
        const auto turn = exiv2Turn();
        return xmpPacket(fields);
    } catch (const RuntimeError &) {
        // Our own error passes unchanged; the handler below turns Exiv2's exceptions into
        // RuntimeError, the one type callers have to expect.
        throw;
    } catch (const std::exception &error) {
        throw RuntimeError(error.what());
    }
}

SourceFields readExiv2SourceFields(std::span<const uint8_t> file)
{
    SourceFields fields;
    std::string description;
    try {
        const auto turn = exiv2Turn();
        auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
        if (image.get() == nullptr)
            throw RuntimeError("not a picture Exiv2 knows");
        image->readMetadata();
        const Exiv2::XmpData &xmp = image->xmpData();
        for (const XmpItem &item : xmpItems) {
            // A key the file lacks is passed over, so `fields` holds only what was recorded.
            const auto found = xmp.findKey(Exiv2::XmpKey(item.key));
            if (found != xmp.end())
                fields.push_back({ std::string(item.field), found->toString() });
        }
        const Exiv2::ExifData &exif = image->exifData();
        if (const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription")); found != exif.end())
            description = found->toString();
    } catch (const RuntimeError &) {
        throw;
    } catch (const std::exception &error) {
        throw RuntimeError(error.what());
    }
    // Only the creator tool is no record of a source: any editor sets it.
    if (fields.size() == 1 && fields.front().name == "Program")
        fields.clear();
    // Also reached when a lone Program item has just been cleared, so such a file still gets its
    // EXIF description parsed.
    if (fields.empty())
        fields = parseSourceText(description);
    return fields;
}
}
