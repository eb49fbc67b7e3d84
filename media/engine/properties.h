#pragma once

#include <string>

#include "shared.h"

namespace stillmark::media::engine
{

/// DVDGetProperty of a created graph; `shared` is null when no disc could be opened.
std::string propertyText(const Shared *shared, const std::string &prop, const std::string &subProp);

} // namespace stillmark::media::engine
