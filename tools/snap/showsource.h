#pragma once

#include <string>

namespace stillmark::snap
{

/// Prints what the still at `path` records of its source on stdout, one "Name: value" a line;
/// returns the exit code: 0, or 1 with one line on stderr when the file records none or
/// cannot be read.
int printSource(const std::string &path);

} // namespace stillmark::snap
