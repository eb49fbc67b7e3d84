#!/usr/bin/env bash
# The AppStream description validates, as a file and beside the desktop entry it launches, and
# its newest release is the version the build gives the program.
#   metainfo_test.sh APPSTREAMCLI SOURCE_DIR VERSION
set -uo pipefail
appstreamcli=$1 source=$2 version=$3
metainfo=$source/desktop/org.brightvale.Stillmark.metainfo.xml

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$appstreamcli" validate --no-net "$metainfo" || fail "appstreamcli validate refuses $metainfo"

# validate-tree also checks that the launchable names a desktop entry that is there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/usr/share/metainfo" "$work/usr/share/applications"
cp "$metainfo" "$work/usr/share/metainfo/"
cp "$source"/desktop/*.desktop "$work/usr/share/applications/"
"$appstreamcli" validate-tree --no-net "$work" || fail "appstreamcli validate-tree refuses the installed pair"

newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="\([^"]*\)"/\1/')
[ "$newest" = "$version" ] || fail "the newest release is '$newest', the build says $version"

[ "$failures" -eq 0 ] || exit 1
