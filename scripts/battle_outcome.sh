#!/bin/sh
# Plays the battle benchmark's saved battle on for 3,000 frames under two bench_sim programs (say,
# the one built before a change and the one after) and compares the hash of the whole saved game
# every 10 frames. A change meant only to make the frame faster must leave every line the same.
#
#   scripts/battle_outcome.sh BEFORE_BENCH_SIM AFTER_BENCH_SIM
#
# Exit 0 when every line is the same, 1 when the battles differ.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 BEFORE_BENCH_SIM AFTER_BENCH_SIM" >&2
    exit 2
fi
out=$(mktemp -d /tmp/korvald_outcome_XXXXXX)
trap 'rm -rf "$out"' EXIT
n=0
for bench in "$1" "$2"; do
    n=$((n + 1))
    KORVALD_BATTLE_HASHES=1 "$bench" --benchmark_filter=BM_BattleOutcome 2>"$out/$n" >/dev/null || true
    grep "^battle frame" "$out/$n" > "$out/$n.lines" || true
done
lines=$(wc -l < "$out/2.lines")
if [ "$lines" -eq 0 ]; then
    echo "no battle lines from $2" >&2
    exit 1
fi
if cmp -s "$out/1.lines" "$out/2.lines"; then
    echo "battle: the same ($lines lines, $(tail -n 1 "$out/2.lines" | awk '{print $5}') objects at the end)"
    exit 0
fi
echo "battle: differs"
diff "$out/1.lines" "$out/2.lines" | head -5
exit 1
