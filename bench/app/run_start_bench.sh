#!/usr/bin/env bash
# The program's start to its first window against a plain Qt Widgets window built the same
# way (bench/app/minimal_window.cpp), in one run on one Xvfb display, alternating, as a ratio;
# and the libraries each maps.
#
#   run_start_bench.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a Release build with -DSTILLMARK_BUILD_BENCH=ON and the targets stillmark,
# minimal_window and startup_probe built.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 BUILD_DIR [RUNS]" >&2; exit 2; }
bin=$(cd "$1" && pwd)/bin
runs=${2:-20}
for tool in xvfb-run python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is required" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A user who has started the program before: no first-start dialog over the window.
mkdir -p "$work/config/Brightvale"
printf '[Options]\nFirstStart=0\n' >"$work/config/Brightvale/Stillmark.conf"

echo "== Libraries mapped at start (ldd)"
echo "  stillmark: $(ldd "$bin/stillmark" | wc -l), minimal window: $(ldd "$bin/minimal_window" | wc -l)"

echo "== Start to the first window, $runs runs each, three rounds alternating"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
    for round in 1 2 3; do
        for program in minimal_window stillmark; do
            echo "$program $("$0/startup_probe" "$1" "$0/$program" 2>/dev/null | tail -n1)"
        done
    done' "$bin" "$runs" | tee "$work/times"
python3 - "$work/times" <<'PY'
import re, sys
means = {}
for line in open(sys.argv[1]):
    program, rest = line.split(' ', 1)
    means.setdefault(program, []).append(float(re.search(r'mean ([0-9.]+)', rest).group(1)))
m = {k: sum(v) / len(v) for k, v in means.items()}
print(f"RATIO start stillmark/minimal window = {m['stillmark'] / m['minimal_window']:.2f} "
      f"({m['stillmark']:.1f} / {m['minimal_window']:.1f} ms; goal <= 1.4)")
PY
