#!/usr/bin/env bash
# Installs a built tree into a fresh prefix and checks that exactly the program's files land
# there, as built, and that the desktop entry names what was installed.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1 build=$2 source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log"
    exit 1
}

bash "$(dirname "$0")/expected_files.sh" "$source" >"$work/expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
if ! diff -u "$work/expected" "$work/installed"; then
    echo "FAIL: the installed files differ from the list above (- missing, + not to be installed)"
    exit 1
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for program in stillmark stillmark-snap; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
# The language files are converted at build time: the installed ones must be those bytes.
for f in "$build"/bin/*.lng "$build"/bin/*_help.txt; do
    cmp -s "$f" "$prefix/share/stillmark/$(basename "$f")" || fail "share/stillmark/$(basename "$f") differs from $f"
done

entry=$prefix/share/applications/stillmark.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon names no installed icon"
if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w 16 -h 16 "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" -o "$work/icon.png" \
        || fail "the icon does not render"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install layout: $(wc -l <"$work/installed") files in place"
