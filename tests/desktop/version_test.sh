#!/usr/bin/env bash
# Both programs name their version and exit 0, with no display to open a window on.
#   version_test.sh BIN_DIR VERSION
set -uo pipefail
bin=$1 version=$2

failures=0
for program in stillmark stillmark-snap; do
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --version 2>/dev/null)
    status=$?
    [ "$status" -eq 0 ] || { echo "FAIL: $program --version exits $status"; failures=$((failures + 1)); }
    [ "$output" = "$program $version" ] || {
        echo "FAIL: $program --version prints '$output', not '$program $version'"
        failures=$((failures + 1))
    }
done
[ "$failures" -eq 0 ]
