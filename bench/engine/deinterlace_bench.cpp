// What deinterlacing adds to playback: the deinterlacer's cost for one 720 x 576 4:2:0
// interlaced picture beside the cost of decoding one such picture from MPEG-2 (DVD-like: a
// group of 12 with B pictures, interlaced coding) with the engine's own decoder. Both on one
// thread, as on the engine's video thread; the ratio of the two is the figure to read.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <benchmark/benchmark.h>

#include "deinterlacer.h"
#include "psdemuxer.h"
#include "videodecoder.h"

using namespace stillmark::media;

namespace
{

constexpr int Width = 720;
constexpr int Height = 576;
constexpr int Pictures = 24;

/// A picture with texture, soft gradients and a bar that moves between the two fields, so
/// the deinterlacer meets combing and the encoder meets motion.
OwnedFrame picture(int n, bool interlaced)
{
    OwnedFrame frame(av_frame_alloc());
    frame->width = Width;
    frame->height = Height;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    frame->interlaced_frame = interlaced ? 1 : 0;
    frame->top_field_first = 1;
    uint32_t seed = 2166136261u + uint32_t(n);
    for (int y = 0; y < Height; ++y) {
        uint8_t *row = frame->data[0] + y * frame->linesize[0];
        // The later field sees everything a little further on.
        const double t = 2.0 * n + (interlaced && y % 2 ? 1.0 : 0.0);
        const int bar = int(40 + 12 * t) % (Width - 40);
        for (int x = 0; x < Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double wave = 60 * std::sin((x + 3 * t) * 0.02) * std::cos((y - 2 * t) * 0.015);
            int v = int(120 + wave) + int(seed >> 28) - 8;
            if (x >= bar && x < bar + 32)
                v = 230;
            row[x] = uint8_t(std::clamp(v, 16, 235));
        }
    }
    for (int plane : { 1, 2 })
        for (int y = 0; y < Height / 2; ++y) {
            uint8_t *row = frame->data[plane] + y * frame->linesize[plane];
            for (int x = 0; x < Width / 2; ++x)
                row[x] = uint8_t(128 + (plane == 1 ? 1 : -1) * ((x + y + 2 * n) % 64 - 32) / 2);
        }
    return frame;
}

const std::vector<OwnedFrame> &pictures(bool interlaced)
{
    static const auto make = [](bool i) {
        std::vector<OwnedFrame> all;
        for (int n = 0; n < Pictures; ++n)
            all.push_back(picture(n, i));
        return all;
    };
    static const std::vector<OwnedFrame> combed = make(true);
    static const std::vector<OwnedFrame> progressive = make(false);
    return interlaced ? combed : progressive;
}

/// The pictures as a DVD-like MPEG-2 elementary stream.
const std::vector<uint8_t> &mpeg2Stream()
{
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> bytes;
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
        AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context)
            return bytes;
        context->width = Width;
        context->height = Height;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->time_base = AVRational { 1, 25 };
        context->framerate = AVRational { 25, 1 };
        context->bit_rate = 6000000;
        context->rc_max_rate = 9800000;
        context->rc_buffer_size = 1835008;
        context->gop_size = 12;
        context->max_b_frames = 2;
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        context->field_order = AV_FIELD_TT;
        AVPacket *packet = av_packet_alloc();
        auto drainEncoder = [&] {
            while (avcodec_receive_packet(context, packet) >= 0) {
                bytes.insert(bytes.end(), packet->data, packet->data + packet->size);
                av_packet_unref(packet);
            }
        };
        if (avcodec_open2(context, codec, nullptr) >= 0) {
            for (int n = 0; n < Pictures; ++n) {
                pictures(true)[size_t(n)]->pts = n;
                if (avcodec_send_frame(context, pictures(true)[size_t(n)].get()) >= 0)
                    drainEncoder();
            }
            if (avcodec_send_frame(context, nullptr) >= 0)
                drainEncoder();
        }
        av_packet_free(&packet);
        avcodec_free_context(&context);
        return bytes;
    }();
    return stream;
}

struct Meta
{
    int64_t index = 0;
};

void deinterlace(benchmark::State &state, bool interlaced)
{
    const auto &input = pictures(interlaced);
    Deinterlacer<Meta> deinterlacer;
    int64_t n = 0;
    for (auto _ : state) {
        auto out = deinterlacer.push(input[size_t(n % Pictures)].get(), Meta { n });
        benchmark::DoNotOptimize(out.data());
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

void decode(benchmark::State &state)
{
    const auto &stream = mpeg2Stream();
    if (stream.empty()) {
        state.SkipWithError("no MPEG-2 encoder in this libavcodec");
        return;
    }
    VideoDecoder decoder(1);
    int64_t decoded = 0;
    int64_t pts = 0;
    constexpr size_t Slice = 2048;
    for (auto _ : state) {
        // The whole stream in disc-sized pieces, then drained, as a title is played.
        for (size_t at = 0; at < stream.size(); at += Slice) {
            decoder.decode(stream.data() + at, std::min(Slice, stream.size() - at), at == 0 ? pts : NoTimestamp, 3600,
                [&](AVFrame *) { ++decoded; });
        }
        decoder.drain([&](AVFrame *) { ++decoded; });
        pts += 3600 * Pictures;
    }
    state.SetItemsProcessed(decoded);
    state.counters["pictures_per_pass"] = double(decoded) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["stream_kB"] = double(stream.size()) / 1000;
}

BENCHMARK_CAPTURE(deinterlace, interlaced_720x576, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(deinterlace, progressive_passthrough_720x576, false)->Unit(benchmark::kMillisecond);
BENCHMARK(decode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
