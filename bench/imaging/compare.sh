#!/bin/sh
# Each preview page's operation on one 720 x 576 frame, one core: ours (imaging_bench, median of
# 9 repetitions) beside ImageMagick's nearest operation (its -bench rate over 9 iterations, one
# thread, reading a memory-mapped MPC copy of the same frame and writing nothing).
# Usage: compare.sh BUILD_DIR [WORK_DIR]   (BUILD_DIR configured with -DSTILLMARK_BUILD_BENCH=ON)
# Prints per page: our ms, ImageMagick's ms, and ImageMagick / ours (above 1: we are faster).
set -eu
build=${1:?usage: compare.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
bench="$build/bin/imaging_bench"
mkdir -p "$work"
cd "$work"
"$bench" --write-frame frame.ppm
convert frame.ppm frame.mpc
"$bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_format=json >ours.json

# page name, ImageMagick arguments
cat >peers.txt <<'PEERS'
Contrast|-brightness-contrast 10x60
HSV|-define modulate:colorspace=HSB -modulate 100,100,166.67
HSL|-modulate 100,20,100
RGB|-channel R -evaluate add 31.4% -channel B -evaluate subtract 23.5% +channel
Equalization|-channel RGB -equalize
FFT|-fft -ift
GammaCorrection|-gamma 2.2
Sharpen|-unsharp 0x2+3+0
AutoEnhance|-auto-level -modulate 100,115,100
ColorCurve|-sigmoidal-contrast 3x50%
Levels|-level 15.7%,78.4%,1.0
OtherColor_Sepia|-sepia-tone 80%
UserFilter_Edges3x3|-morphology Convolve 3x3:-1,-1,-1,-1,8,-1,-1,-1,-1
BumpMap|( +clone -shade 135x45 ) -compose HardLight -composite
Lens|-distort Barrel 0.0,0.0,0.3
MorphFilters_Dilate7|-morphology Dilate Square:3
Rotate30|-background white -rotate 30
Resize50|-filter Catrom -resize 50%
SoftShadow|( +clone -background black -shadow 60x6+8+8 ) +swap -background white -layers merge +repage
Cropping|-crop 400x300+100+80 +repage
OtherEffects_Blur|-blur 0x2
OtherEffects_OilPaint|-paint 3
PEERS

: >peers.out
while IFS='|' read -r name args; do
    # -bench repeats the whole command; Performance[1] is the one-thread run.
    # shellcheck disable=SC2086
    rate=$(convert frame.mpc -limit thread 1 -bench 9 $args null: 2>&1 | sed -n 's/.*Performance\[1\]: [0-9]*i \([0-9.]*\)ips.*/\1/p')
    echo "$name $rate" >>peers.out
done <peers.txt

python3 - <<'PY'
import json
ours = {}
for b in json.load(open("ours.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        ours[b["run_name"].split("/", 1)[1]] = b["real_time"]
print(f"{'page':24} {'ours ms':>8} {'IM ms':>8} {'IM/ours':>8}")
for line in open("peers.out"):
    name, rate = line.split()
    peer = 1000.0 / float(rate)
    print(f"{name:24} {ours[name]:8.2f} {peer:8.2f} {peer / ours[name]:8.1f}")
PY
