#!/usr/bin/env bash
# The manual pages render without a warning, and each names every option its program's own
# usage text lists, so an option added to a program and not to its page fails here.
#   man_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source=$1 bin=$2
pages=$source/docs/man

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for page in "$pages"/stillmark.1 "$pages"/stillmark-snap.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff refuses $page"
    [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man refuses $page"
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    fi
done

# The options a usage text names: words that start with a dash and a letter.
options_in() {
    grep -oE -- '(^|[][ ,|])--?[a-z][a-z-]*' | sed 's/^[][ ,|]*//' | sort -u
}
# The page as a reader sees it, without hyphenation or formatting.
rendered() {
    groff -man -Tascii -P-cbou "$1" 2>/dev/null
}

help_text=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/stillmark" --help 2>/dev/null)
# Without arguments the tool prints its usage and exits 2.
usage_text=$("$bin/stillmark-snap" 2>&1 || true)
for pair in "stillmark:$help_text" "stillmark-snap:$usage_text"; do
    program=${pair%%:*}
    text=${pair#*:}
    page_text=$(rendered "$pages/$program.1")
    options=$(options_in <<<"$text")
    [ -n "$options" ] || fail "no options found in the usage text of $program"
    for option in $options; do
        grep -qw -- "$option" <<<"$page_text" || fail "$program.1 does not mention $option"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "manual pages: render cleanly and name every option"
