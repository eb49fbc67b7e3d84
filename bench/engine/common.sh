# shellcheck shell=bash
# Shared start of the engine benchmark scripts: sourced with the script's arguments and the
# tools it needs. Sets build, discs, bin, source_dir, long (making the 10-minute disc when it
# is missing), vobs (its title's VOBs as one ffmpeg input) and work (a scratch folder removed
# on exit).
bench_setup() {
    local script=$1
    shift
    [[ $# -ge 1 ]] || { echo "usage: $script BUILD_DIR [DISC_DIR]" >&2; exit 2; }
    build=$(cd "$1" && pwd)
    discs=${2:-$build/benchdiscs}
    bin=$build/bin
    source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    local tool
    for tool in "${BENCH_TOOLS[@]}"; do
        command -v "$tool" >/dev/null || { echo "$script: $tool is required" >&2; exit 2; }
    done
    if [[ ! -d $discs/long/VIDEO_TS ]]; then
        STILLMARK_LONG_DISC=1 "$source_dir/tools/discgen/make_test_discs.sh" "$discs" "$bin/stillmark-framegen"
    fi
    long=$discs/long
    vobs="concat:$(ls "$long"/VIDEO_TS/VTS_01_[1-9].VOB | paste -sd'|')"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# mean JSON INDEX: the mean time of one command of a hyperfine --export-json file.
mean() { python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['mean'])" "$@"; }
# ratio A B: A / B to two places.
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }

# check DIR FIRST_FRAME STEP: how many of the PPMs in DIR (in name order) do not carry the
# frames FIRST, FIRST+STEP, ...; prints the count and the offsets of the wrong ones.
check() {
    local dir=$1 expected=$2 step=$3 wrong=0 offsets="" file code
    for file in $(ls "$dir"/*.ppm | sort -V); do
        code=$("$bin/stillmark-enginebench" code "$file" || echo unreadable)
        if [[ $code != "$expected" ]]; then
            wrong=$((wrong + 1))
            [[ $code == unreadable ]] && offsets+=" unreadable" || offsets+=" $((code - expected))"
        fi
        expected=$((expected + step))
    done
    echo "$wrong of $(ls "$dir"/*.ppm | wc -l) frames wrong${offsets:+ (offsets in frames:$offsets)}"
}
