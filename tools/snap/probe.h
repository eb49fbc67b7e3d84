#pragma once

#include <string>

namespace stillmark::snap
{

/// Enters every title of the disc the way playing does and reads its first blocks: the
/// child process the program runs before it trusts a disc (--probe). Exit status 0 when the
/// navigation held, 4 when the disc's navigation data is refused; a crash is the answer too.
int probeDisc(const std::string &path);

} // namespace stillmark::snap
