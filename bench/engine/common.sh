# Shared start of the engine benchmark scripts: sourced with the script's arguments and the
# tools it needs. Sets build, discs, bin, source_dir and long, and makes the 10-minute disc
# when it is missing.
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
}
