#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks what it holds and what it depends on, and
# runs the tool from the package unpacked into a scratch root.
#   package_test.sh CPACK BUILD_DIR SOURCE_DIR PREFIX VERSION
set -uo pipefail
cpack=$1 build=$2 source=$3 prefix=$4 version=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A Ninja tree has no preinstall step: this packages what is built and builds nothing.
(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
}
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made no single .deb: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Exactly what an install puts in place, under the configured prefix.
bash "$source/tests/desktop/expected_files.sh" "$source" | sed "s|^|${prefix#/}/|" >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | LC_ALL=C sort >"$work/packaged"
diff -u "$work/expected" "$work/packaged" || fail "the package's files differ from an install's (- missing, + extra)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = stillmark ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the build says $version"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Homepage)" ] || fail "no Homepage"
# Computed by dpkg-shlibdeps from the programs, so the engine's and the window's libraries appear.
depends=$(field Depends)
for library in libdvdnav4 libqt6widgets6 libc6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] \
        || fail "Depends lacks $library: $depends"
done

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
for program in stillmark-snap stillmark; do
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root$prefix/bin/$program" --version 2>/dev/null)
    [ "$output" = "$program $version" ] || fail "the unpacked $program --version prints '$output'"
done
# The unpacked tool finds its writer modules from its own place.
if [ -d "$build/testdiscs/pal/VIDEO_TS" ]; then
    for type in jpg png pdf; do
        "$root$prefix/bin/stillmark-snap" "$build/testdiscs/pal" --title 1 --time 0:01 -o "$work/still.$type" \
            >"$work/snap.log" 2>&1 && [ -s "$work/still.$type" ] || fail "the unpacked tool cannot write .$type: $(cat "$work/snap.log")"
    done
fi

[ "$failures" -eq 0 ] || exit 1
echo "package: $(basename "$deb"), $(wc -l <"$work/packaged") files, Depends: $depends"
