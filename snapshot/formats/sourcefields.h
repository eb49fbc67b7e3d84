#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imageformats.h"
#include "rowencoder.h"
#include "stillsource.h"

// The source of a still in EXIF and XMP, through Exiv2: EXIF's Software and ImageDescription
// (every item on one line), XMP's CreatorTool and the items of the program's own namespace.
// Any thread: the calls into Exiv2 take turns.
namespace stillmark
{
/// The namespace of the XMP items, prefix "stillmark".
inline constexpr const char *sourceXmpNamespace = "https://stillmark.example.org/ns/source/1.0/";

/// The encoded file with the source added as `format.sourceCarrier` says (files whose writer
/// records it come back as they are); the pixels and every
/// other part stay as they are. Never throws: when the fields cannot be added, it logs a
/// warning and returns the file as it was, so a snapshot never fails for want of them.
std::vector<uint8_t> withSourceFields(std::vector<uint8_t> file, const ImageFormat &format, const StillSource &source);

/// The source fields as EXIF and XMP blocks, through Exiv2 (the source module). Never throws:
/// when they cannot be made it logs a warning and returns empty blocks.
SourceBlocks sourceBlocks(const StillSource &source);

/// The XMP packet of the items, for a writer that stores it itself (TIFF's XMLPacket tag).
/// Throws RuntimeError when Exiv2 cannot make it.
std::string sourceXmpPacket(const SourceFields &fields);

/// The items a file of a type Exiv2 reads records, from XMP, else from the EXIF description;
/// empty when it records none. Throws RuntimeError when Exiv2 cannot read the file.
SourceFields readExiv2SourceFields(std::span<const uint8_t> file);
}
