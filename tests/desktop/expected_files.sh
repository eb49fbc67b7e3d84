#!/usr/bin/env bash
# Prints, sorted, every file an install puts under its prefix (what the package holds too).
#   expected_files.sh SOURCE_DIR
set -euo pipefail
source=$1
{
    echo bin/stillmark
    echo bin/stillmark-snap
    # The writers that need a codec or document library, the sound output and the Editing dialog:
    # loaded when used.
    for module in gif jp2 jpeg page png source tiff; do
        echo "lib/stillmark/stillmark-writer-$module.so"
    done
    echo lib/stillmark/stillmark-sound.so
    echo lib/stillmark/stillmark-editing.so
    echo share/applications/stillmark.desktop
    echo share/icons/hicolor/scalable/apps/stillmark.svg
    echo share/man/man1/stillmark.1
    echo share/man/man1/stillmark-snap.1
    echo share/bash-completion/completions/stillmark-snap
    echo share/metainfo/org.brightvale.Stillmark.metainfo.xml
    # Every shipped language and help text counts, so a new one that is not installed fails.
    for f in "$source"/i18n/lng/*.lng.txt; do
        echo "share/stillmark/$(basename "$f" .txt)"
    done
    for f in "$source"/ui/dialogs/help/*_help.txt; do
        echo "share/stillmark/$(basename "$f")"
    done
} | LC_ALL=C sort
