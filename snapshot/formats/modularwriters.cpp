// The writers that need a codec or document library: each library is loaded with the first
// picture of its type, so a run that writes PPM maps none of them and the program's window
// starts without them.
#include <dlfcn.h>

#include <string>

#include "errors.h"
#include "formatslog.h"
#include "modules.h"
#include "sourcefields.h"
#include "writers.h"

namespace stillmark
{
namespace
{

/// The function `name` of the module `module`, loaded once; throws RuntimeError when it cannot be had.
void *moduleFunction(const std::string &module, const char *name)
{
    std::string failure;
    void *const handle = loadModule("stillmark-writer-" + module + ".so", failure);
    if (!handle)
        throw RuntimeError("the " + module + " writer cannot be loaded: " + failure);
    using Entry = void *(*)(const char *);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "stillmark_writer_function"));
    void *function = entry ? entry(name) : nullptr;
    if (!function)
        throw RuntimeError("the " + module + " writer has no " + name);
    return function;
}

template<typename Function> Function *loaded(const std::string &module, const char *name)
{
    return reinterpret_cast<Function *>(moduleFunction(module, name));
}

} // namespace

namespace writers
{
#define STILLMARK_LOADED_WRITER(function, module)                                                                      \
    void function(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)                                 \
    {                                                                                                                  \
        loaded<decltype(function)>(module, #function)(image, options, out);                                            \
    }
STILLMARK_LOADED_WRITER(writeJpeg, "jpeg")
STILLMARK_LOADED_WRITER(writePng, "png")
STILLMARK_LOADED_WRITER(writeGif, "gif")
STILLMARK_LOADED_WRITER(writeTiff, "tiff")
STILLMARK_LOADED_WRITER(writeJp2, "jp2")
STILLMARK_LOADED_WRITER(writeJ2k, "jp2")
STILLMARK_LOADED_WRITER(writePdf, "page")
STILLMARK_LOADED_WRITER(writePostScript, "page")
#undef STILLMARK_LOADED_WRITER

#define STILLMARK_LOADED_ROWS(function, module)                                                                        \
    std::unique_ptr<RowEncoder> function(                                                                              \
        int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink)                \
    {                                                                                                                  \
        return loaded<decltype(function)>(module, #function)(width, height, options, source, sink);                    \
    }
STILLMARK_LOADED_ROWS(jpegRows, "jpeg")
STILLMARK_LOADED_ROWS(pngRows, "png")
#undef STILLMARK_LOADED_ROWS
} // namespace writers

std::vector<uint8_t> withSourceFields(std::vector<uint8_t> file, const ImageFormat &format, const StillSource &source)
{
    decltype(withSourceFields) *add = nullptr;
    try {
        add = loaded<decltype(withSourceFields)>("source", "withSourceFields");
    } catch (const RuntimeError &error) {
        // A snapshot never fails for want of its source fields.
        formatsWarning(error.message());
        return file;
    }
    return add(std::move(file), format, source);
}

SourceBlocks sourceBlocks(const StillSource &source)
{
    decltype(sourceBlocks) *make = nullptr;
    try {
        make = loaded<decltype(sourceBlocks)>("source", "sourceBlocks");
    } catch (const RuntimeError &error) {
        formatsWarning(error.message());
        return {};
    }
    return make(source);
}

SourceFields readExiv2SourceFields(std::span<const uint8_t> file)
{
    return loaded<decltype(readExiv2SourceFields)>("source", "readExiv2SourceFields")(file);
}

} // namespace stillmark
