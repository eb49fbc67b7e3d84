/*
 * Decodes the input as one subpicture unit and, if that succeeds, draws it over a plain frame with
 * a highlighted button. A decoded size above the maximum traps.
 */
#include "fuzztargets.h"

#include "spudecoder.h"

int fuzzSubpicture(const uint8_t *data, size_t size)
{
    using namespace stillmark::media;
    const auto sub = decodeSubpicture(data, size);
    if (!sub)
        return 0;
    if (sub->width > SubpictureMaxWidth || sub->height > SubpictureMaxHeight)
        __builtin_trap();
    // A frame smaller than the area, placed so that clipping matters on every side.
    VideoFrame frame;
    frame.width = 352;
    frame.height = 288;
    frame.stride = frame.width * 4;
    frame.pixels.assign(size_t(frame.stride) * size_t(frame.height), 0x80);
    SubpictureClut clut {};
    for (size_t i = 0; i < clut.size(); ++i)
        clut[i] = uint32_t(i * 0x101010);
    ButtonHighlight button;
    // The low bit of the last byte turns the highlight on or off; the size test comes first so
    // that the index is valid.
    button.on = size > 4 && (data[size - 1] & 1);
    button.left = 10;
    button.top = 10;
    button.right = 300;
    button.bottom = 200;
    button.palette = 0xfedc9876;
    compositeSubpicture(frame, *sub, clut, button);
    return 0;
}
