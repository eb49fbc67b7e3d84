// The decoders, parsers and filters the engine asks FFmpeg for. A trimmed FFmpeg (the lean
// static build of tools/build-lean-ffmpeg.sh) that lost one would otherwise only show on a disc
// carrying that kind of sound, as silence.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
}

#include <gtest/gtest.h>

namespace
{

// Every elementary stream a DVD-Video title may carry.
constexpr AVCodecID DiscCodecs[] = {
    AV_CODEC_ID_MPEG1VIDEO,
    AV_CODEC_ID_MPEG2VIDEO,
    AV_CODEC_ID_AC3,
    AV_CODEC_ID_EAC3,
    AV_CODEC_ID_MP2,
    AV_CODEC_ID_MP3,
    AV_CODEC_ID_PCM_DVD,
    AV_CODEC_ID_DTS,
    AV_CODEC_ID_DVD_SUBTITLE,
};

TEST(FfmpegParts, DecodesEveryStreamKindOfADisc)
{
    for (const AVCodecID id : DiscCodecs)
        EXPECT_NE(avcodec_find_decoder(id), nullptr) << avcodec_get_name(id);
}

TEST(FfmpegParts, SplitsEveryFramedStreamKindIntoPackets)
{
    // LPCM has fixed-size frames and needs no parser.
    for (const AVCodecID id : DiscCodecs) {
        if (id == AV_CODEC_ID_PCM_DVD)
            continue;
        AVCodecParserContext *parser = av_parser_init(id);
        EXPECT_NE(parser, nullptr) << avcodec_get_name(id);
        av_parser_close(parser);
    }
}

TEST(FfmpegParts, HasTheDeinterlacingGraphsFilters)
{
    for (const char *name : { "buffer", "bwdif", "buffersink" })
        EXPECT_NE(avfilter_get_by_name(name), nullptr) << name;
}

} // namespace
