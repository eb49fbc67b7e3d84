#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "stillsource.h"

namespace stillmark
{
/// The source items a still records, read back from its bytes: Exiv2 for the types it reads
/// (XMP, else the EXIF description), the document information's subject for a PDF, the
/// comment extensions for a GIF. Empty when the file records none. Throws RuntimeError when
/// the file is no picture that can be read. Any thread.
SourceFields readStillSource(std::span<const uint8_t> file);

/// The same for the file at `path`; the RuntimeError names the path and the reason.
SourceFields readStillSourceFile(const std::string &path);

/// The text strings of a PDF's document information dictionary (the Info entry of its last
/// trailer) that its writer made, decoded to UTF-8: `key` without the slash, e.g. "Subject".
/// Empty when the file has no such entry. Never throws.
std::string pdfInfoText(std::span<const uint8_t> file, const std::string &key);

/// The text of a GIF's comment extensions, one after the other with a line feed between them;
/// empty when it has none. Throws RuntimeError for a file that is not a whole GIF up to its
/// first picture.
std::string gifComments(std::span<const uint8_t> file);
}
