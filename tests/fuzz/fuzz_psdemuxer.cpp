/*
 * Cuts the input into 2048-byte packs, demultiplexes each one and decodes every subpicture unit
 * that an assembler completes. A payload reaching outside the input traps.
 */
#include "fuzztargets.h"

#include <array>

#include "psdemuxer.h"
#include "spudecoder.h"

int fuzzProgramStream(const uint8_t *data, size_t size)
{
    using namespace stillmark::media;
    // Declared outside the loop because a unit may be spread over several packs.
    std::array<SpuAssembler, 32> assemblers;
    // The last pack may be short: the demultiplexer must not read past any size it is given.
    for (size_t offset = 0; offset < size; offset += 2048) {
        const size_t length = std::min<size_t>(2048, size - offset);
        demuxPack(data + offset, length, [&](const PesPayload &payload) {
            if (payload.size > 2048 || payload.data < data || payload.data + payload.size > data + size)
                __builtin_trap();
            if (payload.kind == StreamKind::Subpicture) {
                // The mask keeps the index below 32: 0x25 gives 5.
                if (auto unit = assemblers[size_t(payload.stream & 0x1f)].feed(payload.data, payload.size, payload.pts))
                    (void)decodeSubpicture(unit->first.data(), unit->first.size());
            }
        });
    }
    return 0;
}
