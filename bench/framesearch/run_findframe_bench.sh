#!/usr/bin/env bash
# One Find Frame tick beside its floor and a peer, in one run, on the PAL test disc (720x576):
#   Tick/1, Tick/-1     a whole tick as the dialog makes it (exact step, capture, sharpness,
#                       append, repaint), forwards and backwards, every 40 ms as at 25 a second
#   StepOnly/1, /-1     the engine's exact step alone: the floor of a tick
#   mpv                 mpv's frame-step and frame-back-step over its IPC: the peer of a step
#
#   run_findframe_bench.sh BUILD_DIR
# BUILD_DIR: configured with -DSTILLMARK_BUILD_BENCH=ON, framesearch_bench built, the test
# discs made (ctest -R make_test_discs, or any test run). mpv comes from the Debian package mpv.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
disc=$build/testdiscs/pal
[[ -d $disc/VIDEO_TS ]] || { echo "$0: no test disc at $disc" >&2; exit 2; }
command -v mpv >/dev/null || { echo "$0: mpv is required (apt-get install mpv)" >&2; exit 2; }

echo "== Stillmark: a tick and the step alone (median_ms, p99_ms per tick)"
QT_QPA_PLATFORM=offscreen "$build/bin/framesearch_bench" "$disc" --benchmark_filter='Tick|StepOnly' 2>&1 |
    grep -E '^(Benchmark|Tick|StepOnly|-)'
echo "== mpv: the same steps from 4 s into title 1"
python3 "$here/mpv_step.py" "$disc" 100
