#!/usr/bin/env python3
"""Lists every hook table of the libraries: its entries, which library files fill each entry, and how
many call sites test an entry for null. Run from the repository root:

    scripts/hook_tables.py            # one line per table, then the entries no library code fills
    scripts/hook_tables.py --entries  # one line per entry
"""
import os
import re
import sys

LIBRARIES = ["core", "media", "net", "world", "objects", "interface", "multiplayer", "flow", "programs"]
# Folders whose code counts as "filled by library code" (the tools fill some for the runner only).
FILLERS = LIBRARIES


def sources(folders):
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8") as f:
                        yield path, f.read()


STRUCT = re.compile(r"^struct (\w+(?:Hooks|Services|Flow))\s*\{(.*?)^\};", re.S | re.M)
ENTRY = re.compile(r"\(\*\s*(\w+)\s*\)\s*\(")
INSTANCE = re.compile(r"^extern\s+(\w+)\s+(\w+)\s*;", re.M)


def main():
    entries_mode = "--entries" in sys.argv
    texts = dict(sources(LIBRARIES))
    tools = dict(sources(["tools"]))
    tables = {}
    for path, text in texts.items():
        if not path.endswith(".h"):
            continue
        for m in STRUCT.finditer(text):
            tables[m.group(1)] = (path, ENTRY.findall(m.group(2)))
    instances = {}
    for path, text in texts.items():
        for m in INSTANCE.finditer(text):
            if m.group(1) in tables:
                instances[m.group(1)] = m.group(2)
    total_entries = 0
    total_unfilled = 0
    total_checks = 0
    unfilled = []
    for name in sorted(tables, key=lambda n: -len(tables[n][1])):
        path, entries = tables[name]
        instance = instances.get(name, "")
        filled_count = 0
        checks = 0
        rows = []
        # A table without one instance (filled whole by an install function) counts as filled where
        # a file that names the table, other than the table's own module, assigns the entry.
        own = os.path.splitext(path)[0]
        fillers = {p: t for p, t in texts.items() if instance or (name in t and os.path.splitext(p)[0] != own)}
        tool_fillers = {p: t for p, t in tools.items() if instance or name in t}
        for entry in entries:
            if instance:
                fill = re.compile(r"\b%s\.%s\s*=[^=]" % (re.escape(instance), re.escape(entry)))
            else:
                # An assignment to a table's entry, or the entry named in a designated initialiser
                # (which may begin a line of its own, after a comment).
                fill = re.compile(r"(\w|[{,]\s*|^[ \t]*)\.%s\s*=[^=]" % re.escape(entry), re.M)
            filled_by = sorted({p for p, t in fillers.items() if fill.search(t)})
            tool_fill = sorted({p for p, t in tool_fillers.items() if fill.search(t)})
            null = re.compile(r"\b%s\.%s\s*(\?|&&|\)|!=\s*nullptr|==\s*nullptr)" % (re.escape(instance), re.escape(entry)))
            n = sum(len(null.findall(t)) for t in texts.values()) if instance else 0
            checks += n
            if filled_by:
                filled_count += 1
            else:
                unfilled.append("%s.%s%s" % (instance or name, entry, " (tools: %s)" % ", ".join(tool_fill) if tool_fill else ""))
            rows.append("  %-34s filled by: %s%s; null checks %d" % (
                entry, ", ".join(filled_by) or "NOTHING", (" [tools: %s]" % ", ".join(tool_fill)) if tool_fill else "", n))
        total_entries += len(entries)
        total_unfilled += len(entries) - filled_count
        total_checks += checks
        print("%-24s %-14s %-32s entries %3d  unfilled %3d  null checks %3d" % (
            name, instance, path, len(entries), len(entries) - filled_count, checks))
        if entries_mode:
            print("\n".join(rows))
    print("TOTAL tables %d entries %d unfilled %d null checks %d" % (len(tables), total_entries, total_unfilled, total_checks))
    if not entries_mode:
        print("\nEntries no library code fills:")
        for u in unfilled:
            print("  " + u)


if __name__ == "__main__":
    main()
