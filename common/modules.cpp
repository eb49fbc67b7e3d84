/*
 * Opens the program's shared modules by file name, trying the executable's own folder before the
 * modules folder, and keeps each handle in a mutex-guarded map for later calls.
 */
#include "modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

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
    // readlink adds no terminating zero, so the length is passed explicitly.
    std::string folder(path, size_t(length));
    return folder.substr(0, folder.find_last_of('/'));
}

} // namespace

void *loadModule(const std::string &file, std::string &failure)
{
    static std::mutex mutex;
    static std::map<std::string, void *> handles;
    std::lock_guard lock(mutex);
    // A failed load leaves null here, so the next call tries again.
    void *&handle = handles[file];
    if (handle)
        return handle;
    const std::string here = executableFolder();
    for (const std::string &folder : { here, here + "/" STILLMARK_MODULES_FROM_BIN }) {
        handle = dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            return handle;
        // May hold the first folder's message even when the second succeeds, so callers must judge
        // by the handle.
        failure = dlerror();
    }
    return nullptr;
}

} // namespace stillmark
