#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "psdemuxer.h"
#include "videoframe.h"

namespace stillmark::media
{

/**
 * One decoded DVD subpicture (subtitle or menu button overlay): a bitmap of 2-bit codes, the
 * CLUT entry and the opacity (0 to 15) each code draws with, and when it shows. Times are in
 * 90 kHz ticks, relative to the packet's own timestamp until the engine moves them onto its
 * timeline.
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
    std::vector<uint8_t> codes;
    std::array<uint8_t, 4> colour {};
    std::array<uint8_t, 4> alpha {};

    bool covers(int64_t ticks) const { return ticks >= start && (end == NoTimestamp || ticks < end); }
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

/// Decodes a subpicture unit (control sequences and run-length coded fields); nullopt when it is
/// damaged or shows nothing.
std::optional<Subpicture> decodeSubpicture(const uint8_t *data, size_t size);

/// Blends `sub` into a B,G,R,X frame; inside `highlight` the button's colours replace the
/// subpicture's own.
void compositeSubpicture(
    VideoFrame &frame, const Subpicture &sub, const SubpictureClut &clut, const ButtonHighlight &highlight);

} // namespace stillmark::media
