#pragma once

#include <string>

namespace stillmark::snap
{

/// Prints the disc's titles, chapters, lengths and display aspects as JSON on stdout; returns
/// the exit code.
int printInfo(const std::string &path);

} // namespace stillmark::snap
