#!/usr/bin/env bash
# Dense work side by side with ffmpeg, in one run, as ratios: a batch of 600 frames, the cold
# single still, the bytes a still reads, the libraries stillmark-snap maps and the memory of
# large contact sheets, streamed and whole.
#
#   run_scale_bench.sh BUILD_DIR [DISC_DIR]
#
# BUILD_DIR holds bin/stillmark-snap and bin/stillmark-framegen (a Release build; with
# -DSTILLMARK_BUILD_BENCH=ON the 600 frames are also checked by their codes); the
# 10-minute test disc is made into DISC_DIR (default BUILD_DIR/benchdiscs) when missing.
set -euo pipefail

BENCH_TOOLS=(hyperfine ffmpeg python3 strace)
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup "$0" "$@"
snap=$bin/stillmark-snap
mkdir -p "$work/snap" "$work/ff"

echo "== 1. 600 frames one second apart (stillmark-snap --every 1, exact) against ffmpeg -vf fps=1"
# PPM: 750 MB, which stillmark-snap makes durable with one sync at the end and ffmpeg leaves
# in the page cache, so the disk's write speed bounds it; JPEG: what the pictures cost to make.
hyperfine --style basic --warmup 1 --runs 3 --export-json "$work/batch.json" \
    --prepare "rm -f $work/snap/* $work/ff/*" \
    -n "stillmark-snap ppm" "$snap $long --title 1 --every 1 -o $work/snap/%03n.ppm" \
    -n "ffmpeg fps=1 ppm" "ffmpeg -v error -nostdin -y -i '$vobs' -vf fps=1 $work/ff/%03d.ppm" \
    -n "stillmark-snap jpg" "$snap $long --title 1 --every 1 -o $work/snap/%03n.jpg" \
    -n "ffmpeg fps=1 jpg" "ffmpeg -v error -nostdin -y -i '$vobs' -vf fps=1 $work/ff/%03d.jpg"
echo "RATIO batch snap/ffmpeg ppm = $(ratio "$(mean "$work/batch.json" 0)" "$(mean "$work/batch.json" 1)") (goal <= 0.35)"
echo "RATIO batch snap/ffmpeg jpg = $(ratio "$(mean "$work/batch.json" 2)" "$(mean "$work/batch.json" 3)") (goal <= 0.35)"
rm -f "$work"/snap/*
for type in ppm jpg; do
    /usr/bin/time -f "stillmark-snap batch .$type: %e s wall, %P CPU, %M KB peak" \
        "$snap" "$long" --title 1 --every 1 -o "$work/snap/%03n.$type"
done
if [[ -x $bin/stillmark-enginebench ]]; then
    echo "stillmark-snap frames by their codes: $(check "$work/snap" 0 25)"
fi
# The floor for a durable PPM batch: the same number of bytes written and synced, and nothing else.
ppm_bytes=$(cat "$work"/snap/*.ppm | wc -c)
/usr/bin/time -f "floor: $((ppm_bytes >> 20)) MB written and synced by dd: %e s" \
    dd if=/dev/zero of="$work/floor" bs=1M count=$((ppm_bytes >> 20)) conv=fdatasync status=none
rm -f "$work/floor"

echo "== 2. One cold still at 4:00.13 against ffmpeg -ss"
hyperfine --style basic --warmup 2 --runs 20 --export-json "$work/cold.json" \
    -n stillmark-snap "$snap $long --title 1 --time 4:00.52 -o $work/one.ppm" \
    -n "ffmpeg -ss" "ffmpeg -v error -nostdin -y -ss 240.52 -i '$vobs' -frames:v 1 $work/ff.ppm"
echo "RATIO cold still snap/ffmpeg = $(ratio "$(mean "$work/cold.json" 0)" "$(mean "$work/cold.json" 1)") (goal <= 0.12)"
# stillmark-snap syncs the still before renaming it into place; ffmpeg leaves it in the page
# cache. What that sync costs here: the still's bytes written by dd with and without it.
still_bytes=$(wc -c <"$work/one.ppm")
hyperfine -N --style basic --warmup 3 --runs 20 --export-json "$work/sync.json" \
    -n "dd + fsync" "dd if=/dev/zero of=$work/dd.ppm bs=$still_bytes count=1 conv=fsync status=none" \
    -n "dd" "dd if=/dev/zero of=$work/dd.ppm bs=$still_bytes count=1 status=none" >/dev/null
python3 - "$work/sync.json" "$work/cold.json" <<'PY'
import json, sys
sync = json.load(open(sys.argv[1]))['results']
cold = json.load(open(sys.argv[2]))['results']
fsync = sync[0]['mean'] - sync[1]['mean']
print(f"the still's sync: {fsync * 1000:.1f} ms; without it the cold still would be "
      f"{(cold[0]['mean'] - fsync) / cold[1]['mean']:.2f} of ffmpeg's time")
PY

echo "== 3. Bytes one still reads, by file"
strace -f -e trace=openat,read,pread64 -o "$work/trace" "$snap" "$long" --title 1 --time 4:00.52 -o "$work/one.ppm"
python3 - "$work/trace" <<'PY'
import re, sys
names, total = {}, {}
for line in open(sys.argv[1]):
    m = re.search(r'openat\(.*"([^"]+)".*= (\d+)$', line)
    if m:
        names[m.group(2)] = m.group(1)
        continue
    m = re.search(r'(?:read|pread64)\((\d+),.*= (\d+)$', line)
    if m and 'VIDEO_TS' in names.get(m.group(1), ''):
        name = names[m.group(1)].rsplit('/', 1)[1]
        total[name] = total.get(name, 0) + int(m.group(2))
for name, size in sorted(total.items()):
    print(f"  {name}: {size // 1024} KB")
vob = sum(v for k, v in total.items() if k.endswith('.VOB'))
print(f"VOB bytes per still: {vob // 1024} KB (goal < 128 KB)")
PY

echo "== 4. Libraries stillmark-snap maps writing a PPM"
"$snap" "$long" --title 1 --time 4:00 -o "$work/one.ppm" &
sleep 0.05
echo "  linked: $(ldd "$snap" | wc -l) (goal <= 15)"
wait

echo "== 5. Peak memory of contact sheets (PNG, BMP written a row of cells at a time; TGA whole)"
# A streamed sheet holds a row of cells and the readers' runs, whatever its height: 40x40 at
# 720 (a 29128 x 24568 picture, 2 GB whole) should stay near 20x20's. TGA shows the whole-canvas
# bound: 20x20 at 720 is refused before any work, 7x6 fits.
for sheet in "20x20 --width 720" "40x40 --width 720" "20x20 --width 240" "7x6 --width 720"; do
    for type in png bmp tga; do
        [[ $sheet == 40x40* && $type != png ]] && continue
        /usr/bin/time -f "  --sheet $sheet .$type: %e s, %M KB peak, exit %x" \
            "$snap" "$long" --title 1 --sheet $sheet -o "$work/sheet.$type" 2>&1 | grep -v '^stillmark-snap:' || true
        rm -f "$work/sheet.$type"
    done
done
