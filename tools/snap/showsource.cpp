/*
 * Reads the source fields of a still and prints them, keeping stdout for the fields and sending
 * each failure to stderr.
 */
#include "showsource.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "imageformats.h"
#include "sourcereader.h"

namespace stillmark::snap
{

int printSource(const std::string &path)
{
    SourceFields fields;
    try {
        fields = readStillSourceFile(path);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stillmark-snap: %s\n", error.what());
        return 1;
    }
    if (fields.empty()) {
        // Say why when the type is one that never holds it.
        const std::string extension = std::filesystem::path(path).extension().string();
        // The extension comes with its dot, so a length of 0 or 1 leaves no type to look up.
        const ImageFormat *format = extension.size() > 1 ? formatForExtension(extension.substr(1)) : nullptr;
        if (format != nullptr && format->sourceCarrier == SourceCarrier::None)
            std::fprintf(stderr, "stillmark-snap: %s records no source: a %s file cannot hold it\n", path.c_str(),
                std::string(format->name).c_str());
        else
            std::fprintf(stderr, "stillmark-snap: %s records no source\n", path.c_str());
        return 1;
    }
    // Written with fputs because a recorded value may hold a percent sign, which printf would take
    // as a format.
    std::fputs(sourceLines(fields).c_str(), stdout);
    return 0;
}

} // namespace stillmark::snap
