#!/bin/sh
# Plays every demo mission headless with every side run by the computer under two kvtool programs
# (say, the one built before a change and the one after) and compares what they print: the game
# check every 10 frames, a hash of the whole saved game every 10 frames, and the summary. A change
# meant only to make the frame faster must leave every line the same.
#
#   scripts/compare_battles.sh BEFORE_KVTOOL AFTER_KVTOOL [FRAMES]
#
# FRAMES is the last frame of each run (3000 by default). Both play on the demo set in the folder of
# AFTER_KVTOOL (a build folder). Exit 0 when every line is the same, 1 when a mission differs.
# MISSIONS (in the environment) names other missions to play, separated by spaces.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 BEFORE_KVTOOL AFTER_KVTOOL [FRAMES]" >&2
    exit 2
fi
before=$1
after=$2
frames=${3:-3000}
data=$(cd "$(dirname "$after")" && pwd)
out=$(mktemp -d /tmp/korvald_compare_XXXXXX)
trap 'rm -rf "$out"' EXIT
status=0
for mission in ${MISSIONS:-SCG01EA SCB01EA SCM01EA SCG20EA}; do
    "$before" scenario run "$mission" --data "$data" --frames "$frames" --every 10 --hash-saves 10 --all-computer \
        > "$out/$mission.before"
    "$after" scenario run "$mission" --data "$data" --frames "$frames" --every 10 --hash-saves 10 --all-computer \
        > "$out/$mission.after"
    if cmp -s "$out/$mission.before" "$out/$mission.after"; then
        echo "$mission: the same ($(wc -l < "$out/$mission.after") lines)"
    else
        echo "$mission: differs"
        diff "$out/$mission.before" "$out/$mission.after" | head -5
        status=1
    fi
done
exit $status
