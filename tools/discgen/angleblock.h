#pragma once

#include <string>

/// Turns the cells of one title's program chain into a single angle block, one cell per angle,
/// in the IFO files (and their backups) of the disc whose VIDEO_TS folder is `videoTs`:
/// dvdauthor writes no angles, so a disc with several is authored with the angles as
/// consecutive cells of equal length and then changed here. The title then counts one angle per
/// cell and plays as long as one cell. Returns an empty text on success, else what went wrong.
std::string makeAngleBlock(const std::string &videoTs, int title);
