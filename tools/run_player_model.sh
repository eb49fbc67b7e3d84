#!/usr/bin/env bash
# Drives the real window with seeded random user commands for a long time, one seed after
# another, and stops at the first sequence that the player model rejects.
#   tools/run_player_model.sh BUILD [MINUTES] [STEPS_PER_SEED]
# Example, under the sanitizers for 30 minutes:
#   cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSTILLMARK_SANITIZE=ON && cmake --build build/asan
#   STILLMARK_MODEL_COMMAND_MS=600 tools/run_player_model.sh build/asan 30
set -euo pipefail
build=${1:?usage: run_player_model.sh BUILD [MINUTES] [STEPS_PER_SEED]}
minutes=${2:-30}
steps=${3:-200}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -R make_test_discs >/dev/null
end=$(( $(date +%s) + minutes * 60 ))
seed=1000
runs=0
while [ "$(date +%s)" -lt "$end" ]; do
    seed=$((seed + 1))
    if ! STILLMARK_MODEL_SEED=$seed STILLMARK_MODEL_STEPS=$steps \
        "$build/bin/app_player_model_tests" --gtest_filter='Seeds/*/0' >"$build/player_model_$seed.log" 2>&1; then
        echo "seed $seed failed after $runs passing sequences: see $build/player_model_$seed.log"
        exit 1
    fi
    rm -f "$build/player_model_$seed.log"
    runs=$((runs + 1))
done
echo "$runs sequences of $steps steps passed (seeds 1001 to $seed)"
