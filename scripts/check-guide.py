#!/usr/bin/env python3
"""Checks DEVELOPING.md's unit tables and document member map against the tree.

The `guide` test (CTest) runs it. It fails, printing every mismatch at once, when
- a product header has no row in its folder's table,
- a row names a unit file or a test file that does not exist,
- a unit is listed in two rows,
- the map of the document's members misses a file that defines `clsCoreDoc::` members, or
  names one that does not exist or defines none.

How a row maps to files is written at the top of DEVELOPING.md's "The units".

    scripts/check-guide.py [<source root>]
"""

import glob
import os
import re
import sys

from product_files import product_files

CELL_TOKEN = re.compile(r"`([^`]+)`")
# The folders a section heading names: "### `core/objects/` (program ...)".
SECTION = re.compile(r"^### (.*)$")
MEMBER_DEF = re.compile(r"^[^\s#/].*\bclsCoreDoc::~?\w+\s*\((?![^;{]*;\s*$)")


def split_row(line):
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    return cells


def unit_names(cell):
    """(path, is_glob) of every unit a unit cell names, relative to its section's folder.

    `X` names X; `X` (`_A`, `3`; words) adds X_A and X3; a name without a folder takes the
    folder of the name before it in the cell; `*` globs; `X.h` names that file alone."""
    names = []
    folder = ""
    pos = 0
    while pos < len(cell):
        if cell[pos] == "`":
            end = cell.index("`", pos + 1)
            token = cell[pos + 1:end]
            pos = end + 1
            if "/" in token:
                folder = token.rsplit("/", 1)[0] + "/"
                path = token
            else:
                path = folder + token
            names.append(path)
            # Suffixes: a parenthesis that opens with a backticked token, up to any ";".
            rest = cell[pos:]
            m = re.match(r"\s*\((`[^)]*)\)", rest)
            if m:
                inner = m.group(1).split(";", 1)[0]
                for suffix in CELL_TOKEN.findall(inner):
                    # `_A` and `3` are suffixes; `buffile` in (`buffile`) is a library's name.
                    if re.match(r"^[_0-9]", suffix):
                        names.append(path + suffix)
                pos += m.end()
        elif cell[pos] == "(":
            # Free words in brackets, "(references)" or "(program `x`)": no unit names.
            depth = 0
            while pos < len(cell):
                depth += {"(": 1, ")": -1}.get(cell[pos], 0)
                pos += 1
                if depth == 0:
                    break
        else:
            pos += 1
    return names


def unit_files(root, base, name):
    """The files a unit name stands for (its .h and .cpp); empty when there are none."""
    path = os.path.join(root, base, name)
    if name.endswith((".h", ".cpp")):
        return [path] if os.path.isfile(path) else []
    found = []
    for ext in (".h", ".cpp"):
        found += [f for f in glob.glob(path + ext) if os.path.isfile(f)]
    return found


def test_files(root, base, unit_folder, token):
    """The files a test cell's name stands for, looked for in the unit's folder's tests/,
    then, for a name with a folder, from the table's folder and its parent; benches in
    bench/."""
    pattern = re.sub(r"<[^>]+>", "*", token)
    places = []
    if token.startswith("bench_"):
        places.append(os.path.join(root, "bench", pattern))
    elif "/" in pattern:
        places.append(os.path.join(root, base, pattern))
        places.append(os.path.join(root, os.path.dirname(base.rstrip("/")), pattern))
    else:
        places.append(os.path.join(root, unit_folder, "tests", pattern))
    for place in places:
        found = [f for f in glob.glob(place + ".cpp") if os.path.isfile(f)]
        if found:
            return found
    return []


def check_units(root, text, faults):
    lines = text.splitlines()
    start = next((i for i, l in enumerate(lines) if l.strip() == "## The units"), None)
    if start is None:
        faults.append("DEVELOPING.md: no \"## The units\" section")
        return
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    bases = []          # every section's folder, for the headers' owners
    listed = {}         # unit path -> line of its row
    covered = set()     # files a row names
    base = None
    section_folders = []
    in_table = False
    for i in range(start + 1, end):
        line = lines[i]
        where = f"DEVELOPING.md:{i + 1}"
        m = SECTION.match(line)
        if m:
            folders = [t for t in CELL_TOKEN.findall(m.group(1)) if t.endswith("/")]
            # A section over several folders names its units from the root.
            base = folders[0] if len(folders) == 1 else ""
            section_folders = folders
            in_table = False
            continue
        if not line.startswith("|") or base is None:
            in_table = False
            continue
        cells = split_row(line)
        if cells[0] == "unit":
            in_table = len(cells) == 3
            # Only a section with a table answers for its folders' headers (platform/'s
            # services are listed in platform/README.md).
            bases += [f for f in section_folders if f not in bases]
            continue
        if not in_table or set(cells[0]) <= set("-: "):
            continue
        unit_cell, _, test_cell = cells
        names = unit_names(unit_cell)
        if not names:
            faults.append(f"{where}: a row that names no unit")
        first_folder = None
        for name in names:
            files = unit_files(root, base, name)
            key = os.path.normpath(os.path.join(base, name))
            if not files:
                faults.append(f"{where}: unit {key} has no file ({key}.h or {key}.cpp)")
            if key in listed:
                faults.append(f"{where}: unit {key} is listed twice (also line {listed[key]})")
            else:
                listed[key] = i + 1
            for f in files:
                covered.add(os.path.relpath(f, root))
            if first_folder is None:
                first_folder = os.path.dirname(key)
        for token in CELL_TOKEN.findall(test_cell):
            if re.search(r"_tests$", token):
                continue  # a test program's name
            if not test_files(root, base, first_folder or base, token):
                faults.append(f"{where}: test {token} has no file (in {first_folder}/tests/)")

    for base in bases:
        # A subfolder with a section of its own answers for its headers.
        for header in product_files(root, base, (".h",)):
            owner = max((b for b in bases if header.startswith(b)), key=len)
            if owner != base or header in covered:
                continue
            stem = header[:-2]
            # A folder's export mark and shared internal header are its whole folder's; a
            # unit's internal header belongs to its unit's row.
            if os.path.basename(stem) in ("export", "internal"):
                continue
            unit = re.sub(r"_internal$", "", stem)
            if unit != stem and (unit + ".h" in covered or unit + ".cpp" in covered):
                continue
            faults.append(f"{header}: no row in DEVELOPING.md's table of {base}")


def check_member_map(root, text, faults):
    lines = text.splitlines()
    start = next((i for i, l in enumerate(lines)
                  if l.strip() == "## Where the document's members live"), None)
    if start is None:
        faults.append("DEVELOPING.md: no \"## Where the document's members live\" section")
        return
    mapped = set()
    for i in range(start + 1, len(lines)):
        line = lines[i]
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            continue
        cell = split_row(line)[0]
        if cell == "file" or set(cell) <= set("-: "):
            continue
        folder = ""
        for token in CELL_TOKEN.findall(cell):
            if "/" in token:
                folder = token.rsplit("/", 1)[0] + "/"
                path = token
            else:
                path = folder + token
            found = sorted(os.path.relpath(f, root) for f in glob.glob(os.path.join(root, path)))
            if not found:
                faults.append(f"DEVELOPING.md:{i + 1}: {path} does not exist")
            for f in found:
                if not defines_members(os.path.join(root, f)):
                    faults.append(f"DEVELOPING.md:{i + 1}: {f} defines no clsCoreDoc:: member")
                mapped.add(f)
    for top in ("core", "orbel", "modules", "vanilla"):
        for source in product_files(root, top, (".cpp",)):
            if source not in mapped and defines_members(os.path.join(root, source)):
                faults.append(f"{source}: defines clsCoreDoc:: members but is not in "
                              "DEVELOPING.md's \"Where the document's members live\"")


def defines_members(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return any(MEMBER_DEF.search(line) for line in f)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(root, "DEVELOPING.md"), encoding="utf-8") as f:
        text = f.read()
    faults = []
    check_units(root, text, faults)
    check_member_map(root, text, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"guide: {len(faults)} mismatch(es) between DEVELOPING.md and the tree")
        return 1
    print("guide: DEVELOPING.md's tables match the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
