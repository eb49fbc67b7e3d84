#pragma once

// A title's frame rate, picture size, display aspect, chapters, length and cells, read from
// the bytes of its title set's navigation file that the structural check has already passed:
// the program parses each navigation file once, whatever libdvdnav does with it afterwards.

#include <cstdint>
#include <span>

#include "discinfo.h"
#include "ifocheck.h"

namespace stillmark::media
{

/// Fills `title` (its number already set) from `file`, the bytes of the VTS_xx_0.IFO (or .BUP)
/// holding `entry`, which checkTitleSetIfo found sound. False when the title's chapters cannot
/// be read from it.
bool readTitle(std::span<const uint8_t> file, const TitleEntry &entry, TitleInfo &title);

} // namespace stillmark::media
