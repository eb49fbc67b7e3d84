// The entry of a writer module: the functions it holds, by name. Compiled into each module
// with the STILLMARK_MODULE_* definitions of the writers it holds.
#include <cstring>

#include "sourcefields.h"
#include "writers.h"

namespace
{
// Function and object pointers do not convert implicitly, hence the reinterpret_cast; POSIX
// systems let a function's address pass through void * and back.
template<typename Function> void *address(Function *function)
{
    return reinterpret_cast<void *>(function);
}
} // namespace

// C linkage keeps the name unmangled and default visibility exports it, so a loader can look it up
// by this exact name. The result carries no type: the caller must cast it back to the function's
// exact signature.
extern "C" __attribute__((visibility("default"))) void *stillmark_writer_function(const char *name)
{
    using namespace stillmark;
    const struct
    {
        const char *name;
        void *function;
    } functions[] = {
#ifdef STILLMARK_MODULE_JPEG
        { "writeJpeg", address(&writers::writeJpeg) },
        { "jpegRows", address(&writers::jpegRows) },
#endif
#ifdef STILLMARK_MODULE_PNG
        { "writePng", address(&writers::writePng) },
        { "pngRows", address(&writers::pngRows) },
#endif
#ifdef STILLMARK_MODULE_GIF
        { "writeGif", address(&writers::writeGif) },
#endif
#ifdef STILLMARK_MODULE_TIFF
        { "writeTiff", address(&writers::writeTiff) },
#endif
#ifdef STILLMARK_MODULE_JP2
        { "writeJp2", address(&writers::writeJp2) },
        { "writeJ2k", address(&writers::writeJ2k) },
#endif
#ifdef STILLMARK_MODULE_PAGE
        { "writePdf", address(&writers::writePdf) },
        { "writePostScript", address(&writers::writePostScript) },
#endif
#ifdef STILLMARK_MODULE_SOURCE
        { "withSourceFields", address(&withSourceFields) },
        { "readExiv2SourceFields", address(&readExiv2SourceFields) },
        { "sourceBlocks", address(&sourceBlocks) },
#endif
    };
    // Names are matched exactly, case included. One whose group was not compiled into this module
    // gives null, just like an unknown one.
    for (const auto &entry : functions) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    }
    return nullptr;
}
