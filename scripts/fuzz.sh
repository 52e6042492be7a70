#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60), or to a number of inputs each with runs=N (as
# `scripts/fuzz.sh runs=10000000`), or only the targets named after it, in a build
# of its own, build/fuzz: ASan and UBSan as in the sanitized test build, but optimised, which runs each
# input several times faster. Each target starts from the seeds our writers make (written afresh into
# the build), its dictionary tests/fuzz/NAME.dict where there is one, and the kept corpus
# tests/fuzz/corpus/NAME. What a run finds goes to a scratch folder in the build; the inputs of it that
# reach new code are then merged into the kept corpus, so that it stays small enough to commit. Crash
# inputs are left in build/fuzz/fuzz_crashes/NAME; replay one with the target and the file name. Each
# target's last lines give its coverage at the start and at the end, and its speed.
# FUZZ_JOBS targets (default 3) run at once, at the lowest priority, so that a shared machine's other
# work goes first; FUZZ_BUILD_JOBS (default 3) compile jobs build them.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
# The length of each run: a time, or a number of inputs.
if [[ $seconds =~ ^runs=([0-9]+)$ ]]; then
  length=(-runs="${BASH_REMATCH[1]}")
  length_text="${BASH_REMATCH[1]} runs"
elif [[ $seconds =~ ^[0-9]+$ ]]; then
  length=(-max_total_time="$seconds")
  length_text="${seconds}s"
else
  echo "usage: scripts/fuzz.sh [SECONDS | runs=N] [TARGET...]" >&2
  exit 2
fi
build=$PWD/build/fuzz
jobs=${FUZZ_JOBS:-3}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DKORVALD_SANITIZE=ON -DKORVALD_FUZZ=ON -DKORVALD_BENCH=OFF >/dev/null || exit 1
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
[ $# -gt 0 ] && targets="$*"
# shellcheck disable=SC2086
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target seed_corpus $targets || exit 1

seeds=$build/fuzz_seeds
"$build/seed_corpus" "$seeds" >/dev/null || exit 1
# The allocator keeps the memory it frees: returning it to the system stalled for over ten seconds
# on a loaded machine, and such a stall is reported as a timeout of whatever input was running.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
limits=(-timeout=10 -rss_limit_mb=2048)
# The longest input of each target: 70,000 bytes, more for the saves of the demo missions.
max_len_of() {
  case $1 in
    fuzz_saved_play) echo 200000 ;;
    *) echo 70000 ;;
  esac
}

# The inputs a second after the corpus was read in (the speed a long run keeps): each report line
# gives the inputs so far and the inputs a second since the start, so two lines give the time
# between them.
steady_speed() {
  local inited done_
  inited=$(grep -E '^#[0-9]+.*INITED.*exec/s' "$1" | tail -1 | sed -E 's/^#([0-9]+).*exec\/s: ([0-9]+).*/\1 \2/')
  done_=$(grep -E '^#[0-9]+.*DONE.*exec/s' "$1" | tail -1 | sed -E 's/^#([0-9]+).*exec\/s: ([0-9]+).*/\1 \2/')
  [ -n "$inited" ] && [ -n "$done_" ] || return 0
  echo "$inited $done_" | awk '{ t1 = $2 > 0 ? $1 / $2 : 0; t2 = $4 > 0 ? $3 / $4 : 0
    if (t2 > t1) printf "    after the corpus: %d inputs a second\n", ($3 - $1) / (t2 - t1) }'
}

# One target: its run, then the merge of what it found into the kept corpus. The report goes to
# build/fuzz/fuzz_NAME.result; the status is 1 when the run found a fault.
run_target() {
  local target=$1
  local corpus=$PWD/tests/fuzz/corpus/$target
  local crashes=$build/fuzz_crashes/$target
  local work=$build/fuzz_work/$target
  local log=$build/fuzz_$target.log
  local result=$build/fuzz_$target.result
  mkdir -p "$corpus" "$seeds/$target" "$crashes" "$work"
  local dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=("-dict=$PWD/tests/fuzz/$target.dict")
  local status=0
  local limits=("${limits[@]}" -max_len="$(max_len_of "$target")")
  nice -n 19 "$build/$target" "${length[@]}" "${limits[@]}" -artifact_prefix="$crashes/" \
    -print_final_stats=1 "${dict[@]}" "$work" "$corpus" "$seeds/$target" 2>"$log" || status=1
  {
    echo "=== $target ($length_text)"
    [ $status -ne 0 ] && echo "    FAILED: see $log and $crashes"
    grep -E '^#[0-9]+.*INITED' "$log" | tail -1 | sed 's/^/    start: /'
    grep -E '^#[0-9]+.*DONE' "$log" | tail -1 | sed 's/^/    end:   /'
    steady_speed "$log"
  } >"$result"
  nice -n 19 "$build/$target" -merge=1 "${limits[@]}" "$corpus" "$work" >/dev/null 2>"$build/fuzz_${target}_merge.log" ||
    echo "    merge FAILED: see $build/fuzz_${target}_merge.log" >>"$result"
  cat "$result"
  return $status
}

status=0
running=0
for target in $targets; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
if [ $status -eq 0 ]; then echo "=== no faults found"; else echo "=== FAULTS FOUND"; fi
exit $status
