#pragma once

#include <string>

namespace stillmark
{

/// Loads the program's own module `file` (say "stillmark-writer-png.so") once per process and
/// returns its handle for dlsym, or null with the loader's message in `failure`. Modules sit
/// beside the executable in a build tree and in their own folder under lib once installed,
/// so a library only the module needs is mapped when its work is first asked for.
/// Thread-safe.
void *loadModule(const std::string &file, std::string &failure);

} // namespace stillmark
