#!/usr/bin/env bash
# Installs what Stillmark needs, builds it and runs every test; exits non-zero on a failure.
# Under CI (CI=true) the tests run a second time in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/check-format.sh
# A small static FFmpeg, built once per checkout (minutes the first time, nothing after); when
# it cannot be had the build links Debian's shared FFmpeg instead.
tools/build-lean-ffmpeg.sh .deps/ffmpeg-lean || echo "Lean FFmpeg unavailable: building with Debian's shared FFmpeg"

jobs=$(nproc)
run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

# The suite runs two test programs at once on two cores: the player model's 200 ms per command
# gets room for the other program beside it (tools/run_player_model.sh checks it alone).
export STILLMARK_MODEL_COMMAND_MS=400
run_suite build/release -DCMAKE_BUILD_TYPE=Release
if [ "${CI:-}" = true ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Sanitized code runs several times slower; the player model allows for it.
    export STILLMARK_MODEL_COMMAND_MS=1000 STILLMARK_MODEL_STEPS=30
    # Line tables are all the sanitizers' reports need, and build faster than full debug data.
    run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DSTILLMARK_SANITIZE=ON -DCMAKE_C_FLAGS_DEBUG=-g1 \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1
fi
