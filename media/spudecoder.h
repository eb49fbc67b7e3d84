#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "psdemuxer.h"
#include "videoframe.h"

namespace stillmark::media
{

/// The largest area a subpicture may cover: the video frame of a PAL disc.
inline constexpr int SubpictureMaxWidth = 720;
inline constexpr int SubpictureMaxHeight = 576;

/**
 * One DVD subpicture (subtitle or menu button overlay): its area, the CLUT entry and the
 * opacity (0 to 15) each of its 2-bit codes draws with, and when it shows. Times are in 90 kHz
 * ticks, relative to the packet's own timestamp until the engine moves them onto its timeline.
 * The bitmap stays run-length coded in the unit until it is drawn: a subpicture that is never
 * shown (subtitles off, another stream) costs no decoding.
 */
struct Subpicture
{
    int64_t start = 0;
    /// NoTimestamp: shown until the next subpicture replaces it.
    int64_t end = NoTimestamp;
    /// Shown even when the user switched subtitles off (forced display).
    bool forced = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::array<uint8_t, 4> colour {};
    std::array<uint8_t, 4> alpha {};
    /// The whole unit, and where in it the run-length coded top and bottom fields begin.
    std::shared_ptr<const std::vector<uint8_t>> unit;
    size_t topField = 0;
    size_t bottomField = 0;

    bool covers(int64_t ticks) const { return ticks >= start && (end == NoTimestamp || ticks < end); }
    /// The bitmap of 2-bit codes, width x height, row by row.
    std::vector<uint8_t> codes() const;
};

/// The selected menu button's rectangle (inclusive edges) and its colours, packed as the PCI
/// packs them: CLUT indices for codes 3..0 in bits 31..16, opacities in bits 15..0.
struct ButtonHighlight
{
    bool on = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    uint32_t palette = 0;

    bool operator==(const ButtonHighlight &) const = default;
};

/// The disc's 16-entry colour table, each entry 0x00YYCrCb as libdvdnav hands it out.
using SubpictureClut = std::array<uint32_t, 16>;

/**
 * Collects the PES payloads of one subpicture stream into whole subpicture units (a unit
 * announces its length in its first two bytes and may span many packets).
 */
class SpuAssembler
{
public:
    /// Feeds one payload; returns a complete unit and its timestamp when this payload ends one.
    std::optional<std::pair<std::vector<uint8_t>, int64_t>> feed(const uint8_t *data, size_t size, int64_t pts);
    void reset();

private:
    std::vector<uint8_t> m_unit;
    size_t m_expected = 0;
    int64_t m_pts = NoTimestamp;
};

/// Reads a subpicture unit's control sequences (the bitmap is decoded when drawn); nullopt when
/// it is damaged, shows nothing or covers more than the video frame. Work is bounded by the
/// unit's size.
std::optional<Subpicture> decodeSubpicture(const uint8_t *data, size_t size);

/// Blends `sub` into a B,G,R,X frame; inside `highlight` the button's colours replace the
/// subpicture's own.
void compositeSubpicture(
    VideoFrame &frame, const Subpicture &sub, const SubpictureClut &clut, const ButtonHighlight &highlight);

} // namespace stillmark::media
