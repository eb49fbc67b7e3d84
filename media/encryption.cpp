#include "encryption.h"

#include <initializer_list>

#include <dlfcn.h>

namespace stillmark::media
{

namespace
{

/// The flags byte of the pack's first PES packet when it carries media, else -1.
int mediaFlagsOf(const uint8_t *pack, size_t size)
{
    // Pack header: start code 0x000001BA, MPEG-2 layout (the two top bits of byte 4 are 01),
    // then 0 to 7 stuffing bytes given in byte 13.
    if (!pack || size < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xba
        || (pack[4] & 0xc0) != 0x40)
        return -1;
    const size_t first = 14 + (pack[13] & 0x07);
    if (first + 7 > size || pack[first] != 0 || pack[first + 1] != 0 || pack[first + 2] != 1)
        return -1;
    const uint8_t stream = pack[first + 3];
    // Video, MPEG audio and private stream 1 (AC-3, DTS, LPCM, subpictures) carry the bits;
    // navigation (private stream 2) and padding never do.
    const bool media = (stream >= 0xc0 && stream <= 0xef) || stream == 0xbd;
    return media ? pack[first + 6] : -1;
}

} // namespace

bool packIsScrambled(const uint8_t *pack, size_t size)
{
    // The optional PES header begins with the bits 10; the scrambling control follows.
    const int flags = mediaFlagsOf(pack, size);
    return flags >= 0 && (flags & 0xc0) == 0x80 && (flags & 0x30) != 0;
}

bool packCarriesMedia(const uint8_t *pack, size_t size)
{
    return mediaFlagsOf(pack, size) >= 0;
}

bool decryptionLibraryPresent()
{
    static const bool present = [] {
        for (const char *name : { "libdvdcss.so.2", "libdvdcss.so" }) {
            if (void *handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {
                dlclose(handle);
                return true;
            }
        }
        return false;
    }();
    return present;
}

} // namespace stillmark::media
