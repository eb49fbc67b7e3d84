// Shared by the writers compiled into the program and those loaded as modules.
#include <string>

#include "errors.h"
#include "writers.h"

namespace stillmark::writers
{
void requireMaxSide(const RgbImage &image, int maxSide, std::string_view formatName)
{
    if (image.width > maxSide || image.height > maxSide)
        throw InvalidArgument("A " + std::string(formatName) + " file holds at most " + std::to_string(maxSide) + " x "
            + std::to_string(maxSide) + " pixels; the picture has " + std::to_string(image.width) + " x "
            + std::to_string(image.height) + ".");
}
}
