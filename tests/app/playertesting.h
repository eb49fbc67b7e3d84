#pragma once

#include "mediaengine.h"
#include "playback/playbackcontroller.h"

/// Reaches the engine beneath a window's player, for tests that drive or inspect it directly.
struct PlaybackControllerTesting
{
    static stillmark::media::MediaEngine &engine(const PlaybackController &player) { return player.engine(); }
};

inline stillmark::media::MediaEngine &engineOf(const PlaybackController &player)
{
    return PlaybackControllerTesting::engine(player);
}
