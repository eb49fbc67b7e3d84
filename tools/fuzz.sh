#!/usr/bin/env bash
# Runs one fuzz target for a while, in a clang build tree of its own (made on first use).
#
#   tools/fuzz.sh TARGET SECONDS [LIBFUZZER_OPTION...]
#
# TARGET: psdemuxer, subpicture, ifocheck, langfile or imagewriters. The run starts from the
# kept corpus (tests/fuzz/corpus/TARGET/) and grows a working copy in the build tree; an input
# that crashes the target lands in tests/fuzz/corpus/TARGET/crashes/, where every ordinary
# build replays it as a test (test_fuzzcorpus) once the fault is fixed.
set -euo pipefail

usage() {
    echo "usage: $0 psdemuxer|subpicture|ifocheck|langfile|imagewriters SECONDS [LIBFUZZER_OPTION...]" >&2
    exit 2
}

[[ $# -ge 2 ]] || usage
target=$1
seconds=$2
shift 2
case $target in
    psdemuxer | subpicture | ifocheck | langfile | imagewriters) ;;
    *) usage ;;
esac
[[ $seconds =~ ^[0-9]+$ ]] || usage

source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=${STILLMARK_FUZZ_TREE:-$source/build/fuzz}
lock=/tmp/stillmark-build.lock

if [[ ! -f $tree/build.ninja ]]; then
    # Every library is built with the sanitizers and coverage hooks, so the fuzzer also sees
    # the branches of the code a target links rather than compiles in.
    CC=clang CXX=clang++ flock "$lock" cmake -S "$source" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSTILLMARK_FUZZ=ON -DSTILLMARK_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
        -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
fi
# The language file target is built here under another name (tests/i18n has one of its own).
binary=fuzz_$target
[[ $target != langfile ]] || binary=fuzz_language
flock "$lock" cmake --build "$tree" --target "$binary" -j2 >/dev/null

corpus=$tree/fuzz-corpus/$target
crashes=$source/tests/fuzz/corpus/$target/crashes
mkdir -p "$corpus" "$crashes"
# Start from the kept inputs (not their crashes: those are fixed faults, replayed elsewhere).
find "$source/tests/fuzz/corpus/$target" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \;

ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$tree/bin/$binary" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$crashes/" -rss_limit_mb=4096 -timeout=10 "$@"
