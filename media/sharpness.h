#pragma once

#include <cstdint>

namespace stillmark::media
{

/**
 * How sharp a picture looks, for ranking neighbouring frames of one scene: the variance of
 * the Laplacian of the luma of one field (the even lines only).
 *
 * One field, because an interlaced picture whose two fields differ (combing) has its
 * strongest line-to-line contrast between the fields; a measure over both would rank such a
 * picture above a clean one. Within a field that contrast does not exist, and the vertical
 * resolution halves for every frame alike.
 *
 * `pixels` holds B, G, R, X bytes per pixel (VideoFrame's layout), rows `stride` bytes apart.
 * Higher is sharper; 0 for a flat picture or one too small to measure (narrower than 3 pixels
 * or shorter than 5).
 */
double fieldSharpness(const uint8_t *pixels, int width, int height, int stride);

} // namespace stillmark::media
