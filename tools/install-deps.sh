#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Stillmark needs.
# Idempotent: does nothing when all of them are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    # the lean static FFmpeg (tools/build-lean-ffmpeg.sh): its assembly and the source package
    nasm dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-l10n-tools
    # Qt's own dialogs and standard buttons in the program's language
    qt6-translations-l10n
    libdvdnav-dev libdvdread-dev
    libavcodec-dev libavutil-dev libavfilter-dev libswscale-dev libswresample-dev
    libjpeg-dev libpng-dev zlib1g-dev libzstd-dev libtiff-dev libgif-dev libopenjp2-7-dev libcairo2-dev
    libopencv-core-dev libopencv-imgproc-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation
    # test discs and independent readers of the written pictures
    ffmpeg dvdauthor genisoimage
    imagemagick netpbm libtiff-tools poppler-utils libopenjp2-tools libwmf-bin emf2svg ghostscript
    libjpeg-turbo-progs
    # looking at the program as a user does
    xvfb xauth x11-utils xdotool hyperfine
    # the desktop entry and the icon
    desktop-file-utils librsvg2-bin
    # the manual pages, the AppStream description, the Debian package's computed dependencies
    groff-base man-db appstream file
    # the source recorded in the stills, and an independent reader of it
    libexiv2-dev exiv2
    # fuzzing the parsers of disc data, language files and pictures (libFuzzer comes with clang)
    clang libclang-rt-14-dev
    # a faster linker for the many test programs
    lld
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
