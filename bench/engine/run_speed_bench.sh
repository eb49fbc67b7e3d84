#!/usr/bin/env bash
# Trick-play and CPU benchmarks of the media engine, side by side with mpv where one applies.
#
#   run_speed_bench.sh BUILD_DIR [DISC_DIR]
#
# BUILD_DIR is a build configured with -DSTILLMARK_BUILD_BENCH=ON and built with the targets
# stillmark-enginebench and stillmark-framegen. The 10-minute PAL test disc (720x576, 25 fps)
# is generated into DISC_DIR (default BUILD_DIR/benchdiscs) when missing. mpv comes from the
# Debian package mpv.
set -euo pipefail

BENCH_TOOLS=(mpv taskset python3 /usr/bin/time)
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup "$0" "$@"
bench=$bin/stillmark-enginebench

echo "== 1. Backwards at normal speed on one core (goal: the disc rate, 25 frames/s, no gaps)"
taskset -c 0 "$bench" speed "$long" 1 back 1 8 300

echo "== 2. Forwards at 16 (goal: at least 8 distinct frames/s, title time 16 x wall time)"
"$bench" speed "$long" 1 fwd 16 5 60

echo "== 3. Other speeds: backwards 0.5 and 8, forwards 0.1 and 2"
"$bench" speed "$long" 1 back 0.5 5 300
"$bench" speed "$long" 1 back 8 5 300
"$bench" speed "$long" 1 fwd 0.1 5 60
"$bench" speed "$long" 1 fwd 2 5 60

echo "== 4. CPU while playing 20 s at normal speed with sound decoded: engine vs mpv --vo=null --ao=null"
/usr/bin/time -o "$work/engine.time" -f '%U %S %e' "$bench" play "$long" 1 20 sound >/dev/null 2>&1
/usr/bin/time -o "$work/mpv.time" -f '%U %S %e' \
    mpv --no-config --really-quiet --vo=null --ao=null --length=20 --dvd-device="$long" dvd:// >/dev/null 2>&1
python3 - "$work/engine.time" "$work/mpv.time" <<'PY'
import sys
def cpu(path):
    user, system, wall = map(float, open(path).read().split()[-3:])
    return user + system, wall
engine, engine_wall = cpu(sys.argv[1])
mpv, mpv_wall = cpu(sys.argv[2])
print(f"engine {engine:.2f} s CPU in {engine_wall:.1f} s, mpv {mpv:.2f} s CPU in {mpv_wall:.1f} s")
print(f"RATIO CPU engine/mpv = {engine / mpv:.2f}")
PY
