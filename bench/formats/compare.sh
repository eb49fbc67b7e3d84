#!/bin/sh
# Side-by-side encoding of one 720 x 576 frame: our writer (formats_encode, whole process
# including the temporary file, sync and rename) against the usual command-line encoders.
# Usage: compare.sh BUILD_DIR [WORK_DIR]   (BUILD_DIR configured with -DSTILLMARK_BUILD_BENCH=ON)
# Prints, per type, each peer's mean time divided by ours: above 1 means we are faster.
set -eu
build=${1:?usage: compare.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
encode="$build/bin/formats_encode"
mkdir -p "$work"
cd "$work"
"$encode" --frame frame.ppm

run() {
    name=$1
    shift
    hyperfine --style none --warmup 2 --min-runs 10 --export-json "$name.json" "$@" >/dev/null
}

run jpg "$encode frame.ppm ours.jpg" "cjpeg -quality 80 -baseline -outfile peer.jpg frame.ppm" \
    "convert frame.ppm -quality 80 im.jpg"
run png "$encode frame.ppm ours.png" "pnmtopng -compression 5 frame.ppm > peer.png" \
    "convert frame.ppm -define png:compression-level=5 im.png"
run gif "$encode frame.ppm ours.gif" "convert frame.ppm im.gif"
run tif "$encode frame.ppm ours.tif" "convert frame.ppm -compress none im.tif"
run pcx "$encode frame.ppm ours.pcx" "convert frame.ppm im.pcx"
run bmp "$encode frame.ppm ours.bmp" "convert frame.ppm BMP3:im.bmp"
run tga "$encode frame.ppm ours.tga" "convert frame.ppm -compress RLE im.tga"
run ppm "$encode frame.ppm ours.ppm" "convert frame.ppm im.ppm"
run jp2 "$encode frame.ppm ours.jp2" "opj_compress -i frame.ppm -o peer.jp2 -q 40 -I" \
    "convert frame.ppm -quality 40 im.jp2"
run wbmp "$encode frame.ppm ours.wbmp" "convert frame.ppm im.wbmp"
run dcx "$encode frame.ppm ours.dcx" "convert frame.ppm im.dcx"

python3 - *.json <<'PY'
import json, os, sys
print(f"{'type':5} {'ours ms':>8}  peer: mean ms, ratio peer/ours, file kB ours/peer")
for path in sorted(sys.argv[1:]):
    results = json.load(open(path))["results"]
    ours = results[0]["mean"]
    ext = os.path.basename(path)[:-5]
    cells = []
    for r in results[1:]:
        cmd = r["command"].split()[0]
        out = [w for w in r["command"].replace(">", " ").split() if w.startswith(("peer.", "im.", "BMP3:im."))]
        peer_file = out[0].split(":")[-1] if out else None
        sizes = ""
        if peer_file and os.path.exists(peer_file):
            sizes = f", {os.path.getsize('ours.' + ext) / 1000:.0f}/{os.path.getsize(peer_file) / 1000:.0f} kB"
        cells.append(f"{cmd} {r['mean'] * 1000:.1f} ms x{r['mean'] / ours:.2f}{sizes}")
    print(f"{ext:5} {ours * 1000:8.1f}  " + "; ".join(cells))
PY
