#!/usr/bin/env bash
# Installs what Stillmark needs, builds it in Release and starts it.
#   ./run.sh [DISC]   DISC: a disc's mount point or device, a VIDEO_TS folder or an ISO image.
# Without DISC a small sample disc is generated and played. Without a display the program
# cannot open its window, so a snapshot of the disc is written instead and its path printed.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
tools/install-deps.sh
# A small static FFmpeg, built once per checkout (minutes the first time, nothing after); when
# it cannot be had the build links Debian's shared FFmpeg instead.
tools/build-lean-ffmpeg.sh .deps/ffmpeg-lean || echo "Lean FFmpeg unavailable: building with Debian's shared FFmpeg"
# The tests' CMake folder holds the sample disc's frame generator: configure with it, build only
# what a run needs.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$(nproc)" --target stillmark stillmark-snap stillmark-framegen stillmark-scramblemark \
    stillmark_language_files

disc=${1:-}
if [ -z "$disc" ]; then
    tools/discgen/make_test_discs.sh build/release/sample build/release/bin/stillmark-framegen
    disc=$top/build/release/sample/pal
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    out=$top/build/release/snapshot.png
    build/release/bin/stillmark-snap "$disc" --title 1 --time 0:00:02 -o "$out"
    echo "No display: wrote a snapshot of $disc (title 1 at 0:00:02) to $out"
    exit 0
fi
exec build/release/bin/stillmark "$disc"
