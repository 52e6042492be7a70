#!/usr/bin/env python3
"""Writes tests/test_times.txt, the expected times by which CTest deals each test program's tests out
into shards (cmake/test_shards.cmake), from the times of whole runs in an optimised and a sanitized
build (scripts/run_tests_whole.sh BUILD plain writes them):

    scripts/run_tests_whole.sh build/release plain
    scripts/run_tests_whole.sh build/sanitize plain
    scripts/test_times.py build/release build/sanitize

A line names a test that took SLOW seconds or more in either build, with its seconds in each; a line
`PROGRAM *` gives the mean of the program's other tests. A suite's own set-up is shared among its tests.
"""
import glob
import json
import os
import sys

SLOW = 0.5
SANITIZED_GUESS = 4.0
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "test_times.txt")


def seconds(text):
    return float(text.rstrip("s")) if text else 0.0


def read_times(build):
    """{program: {SUITE.NAME: seconds}} from the build's plain whole runs."""
    times = {}
    for path in sorted(glob.glob(os.path.join(build, "whole_runs", "*.plain.json"))):
        program = os.path.basename(path)[: -len(".plain.json")]
        with open(path) as f:
            report = json.load(f)
        tests = times.setdefault(program, {})
        for suite in report.get("testsuites", []):
            cases = [c for c in suite.get("testsuite", []) if c.get("result", "COMPLETED") != "SUPPRESSED"]
            own = sum(seconds(c.get("time")) for c in cases)
            shared = max(0.0, seconds(suite.get("time")) - own) / max(1, len(cases))
            for case in cases:
                tests[suite["name"] + "." + case["name"]] = seconds(case.get("time")) + shared
    return times


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    optimised, sanitized = read_times(sys.argv[1]), read_times(sys.argv[2])
    lines = [
        "# The expected seconds of the slow tests of each test program (optimised, sanitized) and, on the",
        "# line PROGRAM *, of one of its other tests; CTest deals a program's tests into shards by them.",
        "# Written by scripts/test_times.py from whole runs.",
    ]
    for program in sorted(set(optimised) | set(sanitized)):
        fast, slow = optimised.get(program, {}), sanitized.get(program, {})
        names = sorted(set(fast) | set(slow))
        listed = [n for n in names if fast.get(n, 0) >= SLOW or slow.get(n, 0) >= SLOW]
        rest = [n for n in names if n not in listed]

        def mean(times):
            values = [times[n] for n in rest if n in times]
            return sum(values) / len(values) if values else 0.0

        # A program not run in the sanitized build is guessed at from the optimised one.
        guessed = {n: SANITIZED_GUESS * t for n, t in fast.items()} if not slow else slow
        lines.append(f"{program} * {mean(fast):.3f} {mean(guessed):.3f}")
        for name in listed:
            lines.append(f"{program} {name} {fast.get(name, 0):.3f} {guessed.get(name, 0):.3f}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{OUT}: {len(lines) - 3} lines")


if __name__ == "__main__":
    main()
