#!/usr/bin/env bash
# Seek-to-frame latency of cold stillmark-snap runs, with the machine idle and beside two
# spinning shells, side by side with ffmpeg -ss T -i VOB -frames:v 1; reported as ratios.
#
#   run_seek_bench.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build configured with -DSTILLMARK_BUILD_BENCH=ON and built with the targets
# stillmark-snap, stillmark-enginebench and stillmark-framegen. RUNS (default 40) frames of
# title 1 of the pal test disc, spread over the title, are taken by each tool in each
# condition; every frame stillmark-snap writes must carry the frame code asked for. With
# STILLMARK_LONG_DISC=1 the 10-minute disc is used instead (made in BUILD_DIR/benchdiscs
# when missing).
set -euo pipefail

[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR [RUNS]" >&2; exit 2; }
for tool in ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is required" >&2; exit 2; }
done
build=$(cd "$1" && pwd)
runs=${2:-40}
bin=$build/bin
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ ${STILLMARK_LONG_DISC:-0} == 1 ]]; then
    discs=$build/benchdiscs
    [[ -d $discs/long/VIDEO_TS ]] || STILLMARK_LONG_DISC=1 "$source_dir/tools/discgen/make_test_discs.sh" "$discs" "$bin/stillmark-framegen"
    disc=$discs/long
    frames=15000
else
    discs=$build/testdiscs
    [[ -d $discs/pal/VIDEO_TS ]] || "$source_dir/tools/discgen/make_test_discs.sh" "$discs" "$bin/stillmark-framegen"
    disc=$discs/pal
    frames=250
fi
vobs="concat:$(ls "$disc"/VIDEO_TS/VTS_01_[1-9].VOB | paste -sd'|')"
if [[ $disc == */pal ]]; then
    # pal's three titles share one VOB and each starts its clock again, so ffmpeg gets title 1
    # alone: the VOB up to the last sector of the first program chain's last cell.
    title_end=$(python3 - "$disc/VIDEO_TS/VTS_01_0.IFO" <<'PY'
import struct, sys
ifo = open(sys.argv[1], "rb").read()
word = lambda at: struct.unpack(">I", ifo[at:at + 4])[0]
pgcit = word(0xCC) * 2048
pgc = pgcit + word(pgcit + 12)
cells = ifo[pgc + 3]
table = pgc + struct.unpack(">H", ifo[pgc + 0xE8:pgc + 0xEA])[0]
print((word(table + 24 * (cells - 1) + 20) + 1) * 2048)
PY
)
    vobs="subfile,,start,0,end,$title_end,,:$disc/VIDEO_TS/VTS_01_1.VOB"
fi
work=$(mktemp -d)
hogs=()
cleanup() {
    if [[ ${#hogs[@]} -gt 0 ]]; then kill "${hogs[@]}" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Frames spread over the title by a fixed stride, so every run takes the same ones.
targets=()
for ((i = 0; i < runs; i++)); do
    targets+=($(((i * 7919 + 13) % frames)))
done

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# measure LABEL: times each tool on every target; appends "label tool ms" lines to $work/times
# and counts frames that are not the one asked for.
measure() {
    local label=$1 frame seconds text start code wrong=0 ffwrong=0
    for frame in "${targets[@]}"; do
        seconds=$(python3 -c "print(f'{$frame / 25:.3f}')")
        text=$(python3 -c "s = $frame / 25; print(f'{int(s // 3600)}:{int(s // 60 % 60):02d}:{s % 60:06.3f}')")
        start=$(date +%s%N)
        "$bin/stillmark-snap" "$disc" --title 1 --time "$text" -o "$work/snap.ppm" 2>"$work/snap.err" \
            || echo "stillmark-snap failed at $text: $(cat "$work/snap.err")" >&2
        echo "$label stillmark-snap $(ms_since "$start")" >>"$work/times"
        code=$("$bin/stillmark-enginebench" code "$work/snap.ppm" 2>/dev/null || echo none)
        if [[ $code != "$frame" ]]; then
            wrong=$((wrong + 1))
            echo "stillmark-snap wrote frame $code for frame $frame ($text)" >&2
        fi
        rm -f "$work/snap.ppm"
        start=$(date +%s%N)
        ffmpeg -v error -y -ss "$seconds" -i "$vobs" -frames:v 1 "$work/ffmpeg.ppm"
        echo "$label ffmpeg $(ms_since "$start")" >>"$work/times"
        code=$("$bin/stillmark-enginebench" code "$work/ffmpeg.ppm" 2>/dev/null || echo none)
        [[ $code == "$frame" ]] || ffwrong=$((ffwrong + 1))
        rm -f "$work/ffmpeg.ppm"
    done
    echo "$label: stillmark-snap wrote $wrong wrong frames of ${#targets[@]}; ffmpeg $ffwrong (not checked, for reference)"
    [[ $wrong -eq 0 ]] || failed=1
}

failed=0
echo "== Cold seek to one frame: $runs frames of title 1 of $(basename "$disc"), $(nproc) cores"
measure idle
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    hogs+=($!)
done
measure busy
kill "${hogs[@]}"
hogs=()

python3 - "$work/times" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    label, tool, ms = line.split()
    times.setdefault((label, tool), []).append(int(ms))
def p99(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(0.99 * (len(values) - 1))))]
for label in ("idle", "busy"):
    snap, ffmpeg = times[(label, "stillmark-snap")], times[(label, "ffmpeg")]
    print(f"{label}: stillmark-snap median {statistics.median(snap):.0f} ms, p99 {p99(snap)} ms; "
          f"ffmpeg median {statistics.median(ffmpeg):.0f} ms, p99 {p99(ffmpeg)} ms")
    print(f"RATIO {label} median snap/ffmpeg = {statistics.median(snap) / statistics.median(ffmpeg):.2f}, "
          f"p99 snap/ffmpeg = {p99(snap) / p99(ffmpeg):.2f}")
PY
exit "$failed"
