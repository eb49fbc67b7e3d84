/*
 * Runs the codec parser over a padded copy of each payload until its bytes are used up, calling
 * back for each finished packet; without a parser the payload goes out whole.
 */
#include "streamparser.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace stillmark::media
{

void StreamParser::parse(AVCodecParserContext *parser, AVCodecContext *context, const uint8_t *data, size_t size,
    int64_t firstPts, const PacketCallback &onPacket)
{
    m_padded.assign(data, data + size);
    m_padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    uint8_t *input = m_padded.data();
    if (!parser) {
        onPacket(input, int(size));
        return;
    }
    bool first = true;
    while (size > 0) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(
            parser, context, &out, &outSize, input, int(size), first ? firstPts : AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        first = false;
        if (used < 0)
            return;
        input += used;
        size -= size_t(used);
        if (outSize > 0)
            onPacket(out, outSize);
        // With no bytes taken and no packet out, another round would change nothing, so the loop
        // must end.
        if (used == 0 && outSize == 0)
            return;
    }
}

} // namespace stillmark::media
