#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) in the sanitized build, or only the targets
# named after it. Each target starts from the seeds our writers make (written afresh into the build),
# its dictionary tests/fuzz/NAME.dict where there is one, and the kept corpus tests/fuzz/corpus/NAME.
# What a run finds goes to a scratch folder in the build; the inputs of it that reach new code are
# then merged into the kept corpus, so that it stays small enough to commit. Crash inputs are left in
# build/sanitize/fuzz_crashes/NAME; replay one with the target and the file name. Each target's last
# line gives its coverage and speed.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=$PWD/build/sanitize

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DKORVALD_SANITIZE=ON -DKORVALD_FUZZ=ON -DKORVALD_BENCH=OFF >/dev/null || exit 1
targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
[ $# -gt 0 ] && targets="$*"
# shellcheck disable=SC2086
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target seed_corpus $targets || exit 1

seeds=$build/fuzz_seeds
"$build/seed_corpus" "$seeds" || exit 1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for target in $targets; do
  corpus=$PWD/tests/fuzz/corpus/$target
  crashes=$build/fuzz_crashes/$target
  work=$build/fuzz_work/$target
  mkdir -p "$corpus" "$seeds/$target" "$crashes" "$work"
  dict=()
  [ -f "tests/fuzz/$target.dict" ] && dict=("-dict=$PWD/tests/fuzz/$target.dict")
  echo "=== $target (${seconds}s)"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=70000 \
       -artifact_prefix="$crashes/" -print_final_stats=1 "${dict[@]}" "$work" "$corpus" "$seeds/$target" \
       2>"$build/fuzz_$target.log"; then
    echo "    FAILED: see $build/fuzz_$target.log and $crashes"
    status=1
  fi
  grep -E '^#[0-9]+.*DONE' "$build/fuzz_$target.log" | tail -1 | sed 's/^/    /'
  "$build/$target" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=70000 "$corpus" "$work" \
    >/dev/null 2>"$build/fuzz_${target}_merge.log" || echo "    merge FAILED: see $build/fuzz_${target}_merge.log"
done
if [ $status -eq 0 ]; then echo "=== no faults found"; else echo "=== FAULTS FOUND"; fi
exit $status
