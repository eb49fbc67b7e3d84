#!/usr/bin/env bash
# Sources the bash completion for stillmark-snap as bash-completion would and completes a few
# command lines by calling its function the way bash does.
#   completion_test.sh COMPLETION_FILE BIN_DIR
set -uo pipefail
completion=$1 bin=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/My Disc"
touch "$work/movie.iso" "$work/my shot.png"
cd "$work" || exit 1

# shellcheck source=/dev/null
source "$completion" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# complete WORD... : COMPREPLY for the last word, sorted, one a line.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _stillmark_snap
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

expect() {
    local wanted=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$wanted" ] || fail "completing '$*' gave [${got//$'\n'/|}], not [${wanted//$'\n'/|}]"
}

[[ $(complete -p stillmark-snap 2>/dev/null) == *"-F _stillmark_snap"* ]] \
    || fail "sourcing registers no completion for stillmark-snap"

expect --aspect stillmark-snap movie.iso --asp
expect $'disc\nnone' stillmark-snap movie.iso --aspect ''
expect disc stillmark-snap movie.iso --aspect d
expect 'my shot.png' stillmark-snap movie.iso --title 1 --time 0 -o my
expect $'movie.iso\nmy shot.png' stillmark-snap m
expect 'My Disc' stillmark-snap --deinterlace My
expect 'My Disc' stillmark-snap --info My
# A number or a time is the user's to type.
expect '' stillmark-snap movie.iso --title ''
expect '' stillmark-snap movie.iso --sharpest ''

# Every option the tool's usage text names is offered after a dash.
offered=$(complete_words stillmark-snap -)
usage_text=$("$bin/stillmark-snap" 2>&1)
for option in $(grep -oE -- '(^|[][ ,|])--?[a-z][a-z-]*' <<<"$usage_text" | sed 's/^[][ ,|]*//' | sort -u); do
    grep -qx -- "$option" <<<"$offered" || fail "$option is in the usage text but not completed"
done

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: options, aspects, discs and output files complete"
