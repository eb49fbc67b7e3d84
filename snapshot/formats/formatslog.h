#pragma once

#include <string>

namespace stillmark
{
/// Writes one warning line of the image writers to the log (stderr), e.g. a still saved
/// without its source fields. Thread-safe; never throws.
void formatsWarning(const std::string &text);
}
