/*
 * Tries out a disc's navigation by opening it, starting its titles in turn and reading a few
 * blocks of each, then reports an exit status.
 */
#include "probe.h"

#include <dvdnav/dvdnav.h>

#include "discinfo.h"
#include "dvdlogging.h"

namespace stillmark::snap
{

namespace
{
/// Blocks read from each title's start: past its first navigation pack and its cell's start.
constexpr int BlocksPerTitle = 64;
} // namespace

int probeDisc(const std::string &path)
{
    bool damaged = false;
    const auto info = media::ReadDiscInfo(path, nullptr, &damaged);
    if (!info)
        return damaged ? 4 : 1;
    dvdnav_t *nav = nullptr;
    if (dvdnav_open2(&nav, nullptr, media::dvdNavLogger(), path.c_str()) != DVDNAV_STATUS_OK) {
        if (nav)
            dvdnav_close(nav);
        return 1;
    }
    for (const media::TitleInfo &title : info->titles) {
        // A title that will not start is passed over and does not change the status.
        if (title.damaged() || dvdnav_title_play(nav, title.number) != DVDNAV_STATUS_OK)
            continue;
        uint8_t buffer[2048];
        for (int i = 0; i < BlocksPerTitle; ++i) {
            uint8_t *block = buffer;
            int event = 0;
            int length = 0;
            if (dvdnav_get_next_cache_block(nav, &block, &event, &length) != DVDNAV_STATUS_OK)
                break;
            // The library may hand out a block from its own cache, which has to be given back.
            if (block != buffer)
                dvdnav_free_cache_block(nav, block);
            // Still and wait events would repeat until answered, so the title ends here.
            if (event == DVDNAV_STOP || event == DVDNAV_STILL_FRAME || event == DVDNAV_WAIT)
                break;
        }
    }
    dvdnav_close(nav);
    return 0;
}

} // namespace stillmark::snap
