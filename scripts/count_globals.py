#!/usr/bin/env python3
"""Counts the mutable globals of each library: the data and bss symbols of its compiled object files
(namespace-scope variables, static members, function-local statics, file-local statics), leaving out
what the program never writes (read-only sections, .data.rel.ro) and what the compiler makes of its own
(guard variables, vtables, VTTs, typeinfo, sanitizer and coverage records). A symbol defined in several
object files of one library (an inline variable, a template's static member) counts once. Run from the
repository root after a build:

    scripts/count_globals.py                       # the table, from build/release
    scripts/count_globals.py --build build/sanitize
    scripts/count_globals.py --folders             # one row per source folder as well
    scripts/count_globals.py --list simulation     # every symbol of one row, with its size and file
"""
import argparse
import os
import subprocess
import sys

# Rows of the table: a name and the (library, folder) pairs whose object files it counts.
ROWS = [
    ("platform", [("korvald_platform", "platform")]),
    ("core", [("korvald_core", "core")]),
    ("media", [("korvald_media", "media")]),
    ("net", [("korvald_net", "net")]),
    ("simulation", [("korvald_sim", "world"), ("korvald_sim", "objects")]),
    ("front end", [("korvald_interface", "interface"), ("korvald_interface", "multiplayer"), ("korvald_interface", "flow")]),
]

# Symbol types nm gives writable data: initialised, zeroed, small data, weak objects, unique globals.
DATA_TYPES = set("dDbBgGsSvVuC")
WRITABLE_SECTIONS = (".data", ".bss", ".tdata", ".tbss", ".sdata", ".sbss")
# Mangled prefixes of what the compiler makes itself.
COMPILER_PREFIXES = ("_ZGV", "_ZTV", "_ZTT", "_ZTI", "_ZTS", "_ZTH", "_ZTW", "DW.ref.", "__odr_asan",
                     "__asan", "__ubsan", "__sancov", "__llvm", "__profc", "__profd", ".L")


def object_files(build, library, folder):
    root = os.path.join(build, "CMakeFiles", library + ".dir", folder)
    found = []
    for path, _, names in os.walk(root):
        found.extend(os.path.join(path, name) for name in names if name.endswith(".o"))
    return sorted(found)


def is_writable(section):
    if section.startswith(".data.rel.ro"):
        return False
    return any(section == s or section.startswith(s + ".") for s in WRITABLE_SECTIONS) or section == "*COM*"


def mutable_symbols(path):
    """(mangled name, size, local) of each mutable global defined in one object file."""
    out = subprocess.run(["nm", "-f", "sysv", "--defined-only", path], capture_output=True, text=True,
                         check=True).stdout
    symbols = []
    for line in out.splitlines():
        fields = [f.strip() for f in line.split("|")]
        if len(fields) < 7:
            continue
        name, _, kind, _, size, _, section = fields[:7]
        if kind not in DATA_TYPES or not is_writable(section) or name.startswith(COMPILER_PREFIXES):
            continue
        symbols.append((name, int(size, 16) if size else 0, kind.islower() and kind not in "vu"))
    return symbols


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, out.splitlines()))


def gather(build, parts):
    """name -> (size, first file) over the object files of the parts; a local symbol is per file."""
    found = {}
    for library, folder in parts:
        for path in object_files(build, library, folder):
            for name, size, local in mutable_symbols(path):
                # File-local statics of the same name in two files are two variables.
                key = name + "@" + path if local else name
                found.setdefault(key, (name, size, os.path.relpath(path, build)))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="build folder (default build/release)")
    parser.add_argument("--folders", action="store_true", help="a row per source folder as well")
    parser.add_argument("--list", metavar="ROW", help="list the symbols of one row (a name of the table)")
    args = parser.parse_args()

    if not os.path.isdir(os.path.join(args.build, "CMakeFiles")):
        sys.exit(f"no build in {args.build}: build it first")

    rows = list(ROWS)
    if args.folders:
        rows += [(folder, [(library, folder)]) for _, parts in ROWS if len(parts) > 1 for library, folder in parts]

    if args.list:
        parts = dict(rows + [(f, [(l, f)]) for _, p in ROWS for l, f in p]).get(args.list)
        if parts is None:
            sys.exit(f"no row {args.list}; rows: " + ", ".join(name for name, _ in ROWS))
        found = gather(args.build, parts)
        names = demangle([name for name, _, _ in found.values()])
        for name, size, path in sorted(found.values(), key=lambda v: (v[2], names.get(v[0], v[0]))):
            print(f"{size:8d}  {path}  {names.get(name, name)}")
        return

    total_count = total_bytes = total_files = 0
    print(f"{'library':<12} {'objects':>7} {'globals':>8} {'bytes':>10}")
    for name, parts in rows:
        files = sum(len(object_files(args.build, library, folder)) for library, folder in parts)
        found = gather(args.build, parts)
        count = len(found)
        size = sum(s for _, s, _ in found.values())
        print(f"{name:<12} {files:>7} {count:>8} {size:>10}")
        if (name, parts) in ROWS:
            total_count += count
            total_bytes += size
            total_files += files
    print(f"{'total':<12} {total_files:>7} {total_count:>8} {total_bytes:>10}")


if __name__ == "__main__":
    main()
