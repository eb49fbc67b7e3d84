#!/usr/bin/env bash
# Media engine benchmarks, each side by side with ffmpeg in one run, reported as ratios.
#
#   run_engine_bench.sh BUILD_DIR [DISC_DIR]
#
# BUILD_DIR is a build configured with -DSTILLMARK_BUILD_BENCH=ON and built with the targets
# stillmark-enginebench, stillmark-snap and stillmark-framegen. The 10-minute test disc is
# generated into DISC_DIR (default BUILD_DIR/benchdiscs) when missing.
set -euo pipefail

BENCH_TOOLS=(hyperfine ffmpeg python3 /usr/bin/time)
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup "$0" "$@"
pal=$discs/pal

echo "== 1. Decoding the whole 10-minute title: engine vs ffmpeg -threads 1 -f null"
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/decode.json" \
    -n engine "$bin/stillmark-enginebench decode $long 1" \
    -n ffmpeg "ffmpeg -v error -threads 1 -i '$vobs' -map 0:v -f null -"
"$bin/stillmark-enginebench" decode "$long" 1
engine_decode=$(mean "$work/decode.json" 0)
ffmpeg_decode=$(mean "$work/decode.json" 1)
echo "RATIO decode frame rate engine/ffmpeg = $(ratio "$ffmpeg_decode" "$engine_decode") (goal >= 0.95)"

echo "== 2. One frame at 4:30: stillmark-snap vs ffmpeg -ss before -i"
# -N: both tools are timed as processes, without a shell in between.
hyperfine -N --style basic --warmup 2 --runs 15 --export-json "$work/snap.json" \
    -n stillmark-snap "$bin/stillmark-snap $long --title 1 --time 0:04:30 -o $work/engine.ppm" \
    -n ffmpeg "ffmpeg -v error -y -ss 270 -i '$vobs' -frames:v 1 $work/ffmpeg.ppm"
echo "expected frame 6750: stillmark-snap wrote $("$bin/stillmark-enginebench" code "$work/engine.ppm"), ffmpeg wrote $("$bin/stillmark-enginebench" code "$work/ffmpeg.ppm" || echo unreadable)"
echo "RATIO snapshot time snap/ffmpeg = $(ratio "$(mean "$work/snap.json" 0)" "$(mean "$work/snap.json" 1)") (goal <= 0.5)"

echo "== 3. Latency from a time seek to the target frame on screen (720x576, paused)"
"$bin/stillmark-enginebench" seek "$long" 1 200
"$bin/stillmark-enginebench" seek "$pal" 1 100

echo "== 4. Peak memory while playing 20 s in real time: engine vs ffmpeg -re"
/usr/bin/time -v "$bin/stillmark-enginebench" play "$long" 1 20 2>"$work/engine.time"
/usr/bin/time -v ffmpeg -v error -re -t 20 -threads 1 -i "$vobs" -map 0:v -f null - 2>"$work/ffmpeg.time"
engine_kb=$(awk -F: '/Maximum resident/ {print $2+0}' "$work/engine.time")
ffmpeg_kb=$(awk -F: '/Maximum resident/ {print $2+0}' "$work/ffmpeg.time")
echo "peak RSS engine ${engine_kb} kB, ffmpeg ${ffmpeg_kb} kB (goal: engine under 150 MB)"
echo "RATIO peak memory engine/ffmpeg = $(ratio "$engine_kb" "$ffmpeg_kb")"
