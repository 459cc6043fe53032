#!/usr/bin/env python3
"""Checks that no #include in src/ runs from a lower floor to a higher one.

Floors, bottom up: common and config; store and report (neither includes the
other); widgets; the features; app. Prints every offending include and exits 1.
"""
import pathlib
import re
import sys

FLOORS = {
    "common": 0, "config": 0,
    "store": 1, "report": 1,
    "widgets": 2,
    "basedata": 3, "delivery": 3, "import": 3, "maintenance": 3,
    "printing": 3, "stats": 3, "users": 3,
    "app": 4,
}
# Folders on one floor that must stay apart.
APART = {("store", "report"), ("report", "store")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.M)

src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
faults = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp") or path.parent.parent != src:
        continue
    here = path.parent.name
    if here not in FLOORS:
        faults.append(f"{path}: folder {here} has no floor")
        continue
    for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
        if target not in FLOORS:
            continue
        if FLOORS[target] > FLOORS[here] or (here, target) in APART:
            faults.append(f"{path}: includes {target}/ from {here}/")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
