#!/usr/bin/env bash
# The lean static FFmpeg against Debian's shared one, side by side with ffmpeg, as ratios.
#
#   run_lean_bench.sh LEAN_BUILD SHARED_BUILD [DISC_DIR]
#
# LEAN_BUILD is configured with the lean FFmpeg present, SHARED_BUILD with
# -DSTILLMARK_LEAN_FFMPEG=OFF; both with -DSTILLMARK_BUILD_BENCH=ON and the targets
# stillmark, stillmark-snap and stillmark-enginebench built (LEAN_BUILD also stillmark-framegen
# and startup_probe).
# The 10-minute test disc is generated into DISC_DIR (default LEAN_BUILD/benchdiscs) when
# missing. The program's start-up is timed on its own Xvfb display (xvfb-run).
set -euo pipefail

[[ $# -ge 2 ]] || { echo "usage: $0 LEAN_BUILD SHARED_BUILD [DISC_DIR]" >&2; exit 2; }
shared=$(cd "$2" && pwd)/bin
BENCH_TOOLS=(hyperfine ffmpeg python3 xvfb-run)
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup "$0" "$1" "${3:-}"
lean=$bin

echo "== 1. Libraries loaded by a cold stillmark-snap (LD_DEBUG=libs, --info)"
for side in lean shared; do
    dir=${!side}
    echo "$side: $(LD_DEBUG=libs "$dir/stillmark-snap" --info "$long" 2>&1 >/dev/null | grep -c 'calling init')"
done

echo "== 1b. Libraries loaded by the program playing the sample disc for 5 s (offscreen)"
config=$work/config
mkdir -p "$config/Brightvale"
printf '[Options]\nFirstStart=0\n' >"$config/Brightvale/Stillmark.conf"
for side in lean shared; do
    dir=${!side}
    echo "$side: $(XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=offscreen LD_DEBUG=libs timeout 5 "$dir/stillmark" "$discs/pal" 2>&1 >/dev/null | grep -c 'calling init')"
done

echo "== 2. One frame at 4:30 of the 10-minute title, cold process: lean vs shared vs ffmpeg"
hyperfine -N --style basic --warmup 3 --runs 30 --export-json "$work/snap.json" \
    -n lean "$lean/stillmark-snap $long --title 1 --time 0:04:30 -o $work/lean.ppm" \
    -n shared "$shared/stillmark-snap $long --title 1 --time 0:04:30 -o $work/shared.ppm" \
    -n ffmpeg "ffmpeg -v error -y -ss 270 -i '$vobs' -frames:v 1 $work/ffmpeg.ppm"
code() { "$lean/stillmark-enginebench" code "$work/$1.ppm"; }
echo "frame codes (expected 6750): lean $(code lean), shared $(code shared), ffmpeg $(code ffmpeg)"
cmp -s "$work/lean.ppm" "$work/shared.ppm" && echo "lean and shared pictures are identical" || echo "lean and shared pictures DIFFER"
echo "RATIO snapshot time lean/shared = $(ratio "$(mean "$work/snap.json" 0)" "$(mean "$work/snap.json" 1)")"
echo "RATIO snapshot time lean/ffmpeg = $(ratio "$(mean "$work/snap.json" 0)" "$(mean "$work/snap.json" 2)")"

echo "== 3. Decoding the whole 10-minute title: lean vs shared"
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/decode.json" \
    -n lean "$lean/stillmark-enginebench decode $long 1" \
    -n shared "$shared/stillmark-enginebench decode $long 1"
echo "RATIO decoding time lean/shared = $(ratio "$(mean "$work/decode.json" 0)" "$(mean "$work/decode.json" 1)")"

echo "== 4. The program's start-up to its window (Xvfb, no disc), 20 runs each, alternating"
for round in 1 2; do
    for side in lean shared; do
        dir=${!side}
        echo "$side (round $round): $(XDG_CONFIG_HOME=$config xvfb-run -a -s '-screen 0 1280x1024x24' \
            "$lean/startup_probe" 10 "$dir/stillmark" | tail -n1)"
    done
done
