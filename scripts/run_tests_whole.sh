#!/usr/bin/env bash
# Runs every test program of a build whole, each in one process, in CTest's environment: once for
# each order given, `plain` (the program's own order) or a seed of --gtest_shuffle; plain when none is
# given. A program that fails or outlasts the time limit is named with its order, its failed tests and
# the end of its output. Each run's test times go to BUILD_DIR/whole_runs/PROGRAM.ORDER.json
# (scripts/test_times.py makes the table of slow tests from them).
#
#   scripts/run_tests_whole.sh BUILD_DIR [plain|SEED...]     e.g. build/release plain 1 2 3
#   KORVALD_WHOLE_JOBS=4 KORVALD_WHOLE_TIMEOUT=900 KORVALD_WHOLE_PROGRAMS="tests_core tests_net" ...
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/run_tests_whole.sh BUILD_DIR [plain|SEED...]}
shift
build=$(cd "$build" && pwd)
orders=("$@")
[ ${#orders[@]} -gt 0 ] || orders=(plain)
jobs=${KORVALD_WHOLE_JOBS:-$(nproc)}
limit=${KORVALD_WHOLE_TIMEOUT:-900}
programs=${KORVALD_WHOLE_PROGRAMS:-$(cd "$build" && ls tests_* 2>/dev/null | grep -v '\.' | sort)}
logs=$build/whole_runs
rm -rf "$logs"
mkdir -p "$logs"

runs=()
present=()
for program in $programs; do
  [ -x "$build/$program" ] || continue
  present+=("$program")
  for order in "${orders[@]}"; do runs+=("$program $order"); done
done
if [ ${#runs[@]} -eq 0 ]; then
  echo "no test programs in $build"
  exit 1
fi

# The orders of one program run one after another (its tests share the files of the build folder, as
# under CTest), the programs side by side. Each run: the program whole, shuffled by the seed unless
# plain; its output goes to its log, and what it found to its report.
run_program() {
  local program=$1 status=0
  for order in $orders_given; do
    run_report "$program" "$order" >"$logs/$program.$order.report" || status=1
  done
  return $status
}
run_report() {
  local program=$1 order=$2 args=()
  [ "$order" = plain ] || args=(--gtest_shuffle "--gtest_random_seed=$order")
  local log=$logs/$program.$order.log
  local start=$SECONDS
  (cd "$build" && env KORVALD_VIDEO=headless KORVALD_CLOCK=virtual KORVALD_TEST_DATA="$build/testdata" \
     GTEST_OUTPUT="json:$logs/$program.$order.json" timeout --kill-after=10 "$limit" "./$program" "${args[@]}") >"$log" 2>&1
  local status=$?
  local summary
  summary=$(grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]+ test' "$log" | tr '\n' ' ')
  if [ $status -eq 0 ]; then
    echo "ok      $program ($order) $((SECONDS - start)) s ${summary}"
  else
    [ $status -eq 124 ] && summary="timed out after $limit s"
    echo "FAILED  $program ($order) status $status ${summary}"
    grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u | sed 's/^/        /'
    tail -n 20 "$log" | sed 's/^/        | /'
    return 1
  fi
}
orders_given="${orders[*]}"
export -f run_program run_report
export build logs limit orders_given

printf '%s\n' "${present[@]}" | xargs -P "$jobs" -L 1 bash -c 'run_program "$0"'
status=$?
for run in "${runs[@]}"; do
  set -- $run
  cat "$logs/$1.$2.report"
done
if [ $status -eq 0 ]; then
  echo "=== every test program passed whole (${#runs[@]} runs)"
else
  echo "=== some test programs failed whole (logs in $logs)"
fi
exit $status
