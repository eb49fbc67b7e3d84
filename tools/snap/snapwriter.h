#pragma once

#include <string>

#include "videoframe.h"

namespace stillmark::snap
{

/// Writes the frame to `path` in the format its extension names. False with a message in
/// `error` when the type is unknown or writing fails.
bool writeSnapshot(const media::VideoFrame &frame, const std::string &path, std::string &error);

} // namespace stillmark::snap
