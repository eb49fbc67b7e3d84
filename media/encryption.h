#pragma once

#include <cstddef>
#include <cstdint>

namespace stillmark::media
{

/// Whether the sound or picture data of a 2048-byte disc pack is marked scrambled (the
/// PES_scrambling_control bits of its first packet, as the disc's copy protection sets them).
/// Navigation and padding packs, and anything too short or malformed, count as not scrambled.
bool packIsScrambled(const uint8_t *pack, size_t size);

/// Whether a pack carries sound or pictures (or subpictures) at all, scrambled or not.
bool packCarriesMedia(const uint8_t *pack, size_t size);

/// Whether libdvdread can descramble: the system's decryption library (libdvdcss) can be
/// loaded. Looked up once.
bool decryptionLibraryPresent();

/// The distribution's package that adds the decryption library.
inline constexpr const char *DecryptionPackage = "libdvd-pkg";

} // namespace stillmark::media
