#!/usr/bin/env bash
# Builds everything and runs every test suite twice: an optimised build with g++, then a clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer that also runs the fuzz targets briefly.
set -uo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh || exit 1

jobs=$(nproc)
status=0

run_config() {
  local dir=$1; shift
  echo "=== configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || return 1
  echo "=== build $dir"
  cmake --build "$dir" -j "$jobs" || return 1
  echo "=== test $dir"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 || return 1
}

run_config build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  || status=1

# Every optimised test program once more whole in one process, its tests shuffled, while the sanitized
# build compiles: a test that leaves state behind for the next fails here.
whole_seed=${KORVALD_WHOLE_SEED:-1}
whole_log=build/release/whole_runs.txt
whole_pid=
if [ $status -eq 0 ]; then
  echo "=== test build/release whole, shuffled with seed $whole_seed (in the background)"
  scripts/run_tests_whole.sh build/release "$whole_seed" >"$whole_log" 2>&1 &
  whole_pid=$!
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_config build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DKORVALD_SANITIZE=ON -DKORVALD_FUZZ=ON -DKORVALD_BENCH=OFF \
  || status=1

if [ -n "$whole_pid" ]; then
  wait "$whole_pid" || status=1
  echo "=== test build/release whole, shuffled with seed $whole_seed"
  cat "$whole_log"
fi

if [ $status -eq 0 ]; then echo "=== all tests passed"; else echo "=== FAILED"; fi
exit $status
