#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it.
#   tools/check-format.sh          check
#   tools/check-format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/stillmark-format.log; then
    grep -m 20 'warning' /tmp/stillmark-format.log || true
    echo "The sources are not formatted: run tools/check-format.sh --fix" >&2
    exit 1
fi
