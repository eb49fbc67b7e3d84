// The writers that need a codec or document library, as stillmark-snap reaches them: each
// library is loaded with the first picture of its type, so a tool run that writes PPM maps
// none of them. The program links the writers directly instead.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>

#include "errors.h"
#include "formatslog.h"
#include "sourcefields.h"
#include "writers.h"

namespace stillmark
{
namespace
{

std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string folder(path, size_t(length));
    return folder.substr(0, folder.find_last_of('/'));
}

/// The function `name` of the module `module`, loaded once; throws RuntimeError when it cannot be had.
void *moduleFunction(const std::string &module, const char *name)
{
    static std::mutex mutex;
    static std::map<std::string, void *> handles;
    std::lock_guard lock(mutex);
    void *&handle = handles[module];
    std::string failure;
    if (!handle) {
        const std::string file = "stillmark-writer-" + module + ".so";
        // Beside the tool in a build tree; in its own folder under lib once installed.
        for (const std::string &folder :
            { executableFolder(), executableFolder() + "/" STILLMARK_WRITER_MODULES_FROM_BIN }) {
            handle = dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle)
                break;
            failure = dlerror();
        }
    }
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

SourceFields readExiv2SourceFields(std::span<const uint8_t> file)
{
    return loaded<decltype(readExiv2SourceFields)>("source", "readExiv2SourceFields")(file);
}

} // namespace stillmark
