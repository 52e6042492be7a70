#!/bin/sh
# Counts the instructions of the battle benchmark's measured frames (BM_BattleFrame's 50 frames after
# its last load of the saved battle) under callgrind, for each bench_sim given: a count that the
# machine's load does not change, so that two builds can be compared on a busy machine.
#
#   scripts/battle_instructions.sh BENCH_SIM [BENCH_SIM...]
#
# Prints one line per program: its instructions and, from the second on, the ratio to the first.
# KEEP=DIR keeps each program's callgrind file in DIR (callgrind_annotate reads it).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BENCH_SIM [BENCH_SIM...]" >&2
    exit 2
fi
out=${KEEP:-$(mktemp -d /tmp/korvald_instructions_XXXXXX)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
first=""
n=0
for bench in "$@"; do
    n=$((n + 1))
    file="$out/battle.$n.callgrind"
    # valgrind looks a bare name up on the PATH only: a program in this folder needs its path.
    case "$bench" in */*) ;; *) bench=./$bench ;; esac
    valgrind --tool=callgrind "--zero-before=ReadGameFrom*" --callgrind-out-file="$file" \
        "$bench" --benchmark_filter=BM_BattleFrame --benchmark_min_time=0.000001 >/dev/null 2>&1 || true
    count=$(callgrind_annotate --tree=calling --inclusive=yes "$file" 2>/dev/null |
        grep "> .*RunGameFrame() (50x)" | head -1 | awk '{gsub(",", "", $1); print $1}') || true
    if [ -z "$count" ]; then
        echo "$bench: no count (is it a bench_sim with BM_BattleFrame?)" >&2
        exit 1
    fi
    if [ -z "$first" ]; then
        first=$count
        echo "$bench: $count"
    else
        echo "$bench: $count ($(awk -v a="$count" -v b="$first" 'BEGIN { printf "%.3f", a / b }'))"
    fi
done
