#pragma once

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>

namespace stillmark::media
{

/// Logger callbacks that keep libdvdread's and libdvdnav's messages in the media log, off stdout.
const dvd_logger_cb *dvdReadLogger();
const dvdnav_logger_cb *dvdNavLogger();

} // namespace stillmark::media
