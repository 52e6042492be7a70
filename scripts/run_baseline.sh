#!/usr/bin/env bash
# Records what the headless runner computes for every demo scenario, so that a rework that must not
# change behaviour can be held against an earlier build:
#   scripts/run_baseline.sh OUT_DIR [BUILD_DIR]      # records the runner's lines and saved games
#   scripts/run_baseline.sh --compare OLD_DIR NEW_DIR
# For each scenario: the runner's lines (checksum every 10 frames to frame 2000), the same with every
# side played by the computer, and for single-player scenarios the saved game's bytes every 100 frames.
set -euo pipefail
if [ "${1:-}" = "--compare" ]; then
    if diff -r "$2" "$3" >/dev/null; then
        echo "same: $(ls "$2" | wc -l) files"
        exit 0
    fi
    diff -rq "$2" "$3" || true
    exit 1
fi
out=$(realpath -m "$1")
build=$(realpath "${2:-build/release}")
kvtool="$build/kvtool"
mkdir -p "$out"
cd "$out"
for scenario in SCG01EA SCB01EA SCM01EA SCG20EA; do
    "$kvtool" scenario run "$scenario" --data="$build" --frames=2000 --every=10 >"$scenario.lines" 2>&1 || true
    "$kvtool" scenario run "$scenario" --data="$build" --frames=2000 --every=10 --all-computer \
        >"$scenario.computer.lines" 2>&1 || true
    case "$scenario" in SCM*) continue ;; esac
    for frame in 100 200 300 400 500 600 700 800 900 1000; do
        "$kvtool" scenario run "$scenario" --data="$build" --frames="$frame" --every=100 \
            --save="$frame:$out/$scenario.$frame.SAV" >/dev/null 2>&1 || true
    done
done
echo "recorded $(ls "$out" | wc -l) files in $out"
