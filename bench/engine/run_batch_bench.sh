#!/usr/bin/env bash
# stillmark-snap batches side by side with ffmpeg, reported as ratios, every frame checked.
#
#   run_batch_bench.sh BUILD_DIR [DISC_DIR]
#
# BUILD_DIR is a build configured with -DSTILLMARK_BUILD_BENCH=ON and built with the targets
# stillmark-enginebench, stillmark-snap and stillmark-framegen. The 10-minute test disc is
# generated into DISC_DIR (default BUILD_DIR/benchdiscs) when missing.
#
# 1. 60 frames, one every 10 s of the 10-minute title: stillmark-snap --every 10 (one process,
#    exact seeks) against ffmpeg as a script would take them (one process per frame, -ss before
#    -i) and against ffmpeg decoding the whole title once and keeping every 250th frame.
# 2. What a frame of a batch costs when the frames lie close together (2 frames apart, inside
#    one or two groups of pictures) against far apart (10 s): whether walking on from the last
#    frame, instead of an exact seek for each, would be worth having.
set -euo pipefail

BENCH_TOOLS=(hyperfine ffmpeg python3)
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup "$0" "$@"
mkdir -p "$work/snap" "$work/ffss" "$work/ffsel" "$work/near" "$work/far"

seconds=$(seq 0 10 590 | paste -sd' ')
cat >"$work/ffmpeg_ss.sh" <<EOF
for t in $seconds; do
    ffmpeg -v error -nostdin -y -ss \$t -i '$vobs' -frames:v 1 '$work/ffss/'\$t.ppm
done
EOF

echo "== 1. 60 frames, one every 10 s of a 10-minute title"
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/batch.json" \
    -n stillmark-snap "$bin/stillmark-snap $long --title 1 --every 10 -o $work/snap/%02n.ppm" \
    -n "ffmpeg -ss per frame" "bash $work/ffmpeg_ss.sh" \
    -n "ffmpeg select, one pass" \
    "ffmpeg -v error -nostdin -y -i '$vobs' -vf \"select='not(mod(n\\,250))'\" -fps_mode passthrough $work/ffsel/%02d.ppm"
echo "stillmark-snap:       $(check "$work/snap" 0 250)"
echo "ffmpeg -ss per frame: $(check "$work/ffss" 0 250)"
echo "ffmpeg select:        $(check "$work/ffsel" 0 250)"
snap=$(mean "$work/batch.json" 0)
echo "RATIO batch time snap/ffmpeg-ss = $(ratio "$snap" "$(mean "$work/batch.json" 1)") (goal <= 0.5)"
echo "RATIO batch time snap/ffmpeg-select = $(ratio "$snap" "$(mean "$work/batch.json" 2)")"

echo "== 2. A frame of a batch: 60 frames 2 apart (from 4:00) against 60 frames 10 s apart"
near=$(python3 -c "print(','.join(f'0:04:{k * 0.08:06.3f}' for k in range(60)))")
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/near.json" \
    -n "60 frames 2 apart" "$bin/stillmark-snap $long --title 1 --time $near -o $work/near/%02n.ppm" \
    -n "60 frames 10 s apart" "$bin/stillmark-snap $long --title 1 --every 10 -o $work/far/%02n.ppm" \
    -n "open the disc, 1 frame" "$bin/stillmark-snap $long --title 1 --time 0:04:00 -o $work/one.ppm"
echo "near: $(check "$work/near" 6000 2)"
one=$(mean "$work/near.json" 2)
python3 -c "import sys; n, f, o = map(float, sys.argv[1:]); \
print(f'per frame after the first: 2 apart {(n - o) / 59 * 1000:.1f} ms, 10 s apart {(f - o) / 59 * 1000:.1f} ms')" \
    "$(mean "$work/near.json" 0)" "$(mean "$work/near.json" 1)" "$one"
