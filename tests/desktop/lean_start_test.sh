#!/usr/bin/env bash
# The program starts without the libraries only some work needs: the image codecs and document
# library (loaded with the first picture of their type), the sound output (with the first
# title's sound), Exiv2 (with the first still that records its source) and the Editing dialog with
# OpenCV (with the first edit).
#   lean_start_test.sh BIN_DIR
set -uo pipefail
bin=$1

loaded=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=files "$bin/stillmark" --version 2>&1 >/dev/null)
failures=0
for library in libQt6Multimedia libpulse libjpeg libtiff libgif libopenjp2 libcairo libexiv2 libopencv_core libopencv_imgproc libQt6Concurrent; do
    if grep -q "file=$library" <<<"$loaded"; then
        echo "FAIL: $library is loaded at start"
        failures=$((failures + 1))
    fi
done
# The modules themselves are where the programs look for them.
for module in sound editing writer-jpeg writer-png writer-gif writer-tiff writer-jp2 writer-page writer-source; do
    [ -f "$bin/stillmark-$module.so" ] || { echo "FAIL: stillmark-$module.so is missing"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ]
