#!/usr/bin/env bash
# Seek-to-frame latency of a cold stillmark-snap beside ffmpeg, each alone and with two CPU hogs
# running beside it. (That each frame is exact under load is the test
# SnapToolTest.ColdSnapshotsRunTogetherOnABusyMachineAreAllExact.)
#   bench/engine/run_seek_bench.sh BUILD_DIR [DISC_DIR] [RUNS]
# Prints median and p99 in milliseconds and the ratio to ffmpeg for both conditions.
set -euo pipefail
BENCH_TOOLS=(ffmpeg python3)
source "$(dirname "$0")/common.sh"
bench_setup "$0" "$@"
runs=${3:-30}
work=$(mktemp -d)
hogs=()
cleanup() {
    for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Frames spread over the 10-minute title, just before chapter ends among them.
frames=()
for ((i = 0; i < runs; i++)); do frames+=($(( (i * 4483 + 1499) % 15000 ))); done

measure() { # NAME: fills $work/NAME.ms, one line a run
    local name=$1 out=$work/$1.ms
    : >"$out"
    for frame in "${frames[@]}"; do
        local t="0:$((frame / 1500)):$(( (frame / 25) % 60 )).$(printf '%02d' $(( (frame % 25) * 4 )))"
        local seconds
        seconds=$(python3 -c "print($frame / 25)")
        local start end
        start=$(date +%s%N)
        if [[ $name == stillmark* ]]; then
            "$bin/stillmark-snap" "$long" --title 1 --time "$t" -o "$work/frame.ppm" >/dev/null
        else
            ffmpeg -nostdin -v error -y -ss "$seconds" -i "concat:$(ls "$long"/VIDEO_TS/VTS_01_[1-9].VOB | paste -sd'|')" \
                -frames:v 1 "$work/frame.ppm"
        fi
        end=$(date +%s%N)
        echo $(( (end - start) / 1000000 )) >>"$out"
    done
}

stats() { sort -n "$work/$1.ms" | python3 -c '
import sys
v = [int(x) for x in sys.stdin]
p99 = v[min(len(v) - 1, int(round(0.99 * (len(v) - 1))))]
print(f"{v[len(v)//2]} {p99}")'; }

measure stillmark_idle
measure ffmpeg_idle
for _ in 1 2; do (while :; do :; done) & hogs+=($!); done
measure stillmark_loaded
measure ffmpeg_loaded

printf '%-10s %-14s %-14s %s\n' condition "stillmark ms" "ffmpeg ms" "ratio (median)"
for condition in idle loaded; do
    read -r sm sp <<<"$(stats stillmark_$condition)"
    read -r fm fp <<<"$(stats ffmpeg_$condition)"
    printf '%-10s %-14s %-14s %s\n' "$condition" "$sm (p99 $sp)" "$fm (p99 $fp)" "$(python3 -c "print(f'{$sm / $fm:.2f}')")"
done
