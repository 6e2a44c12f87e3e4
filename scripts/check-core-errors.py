#!/usr/bin/env python3
"""The report-number check: every CoreError call of the product's sources (tests,
benchmarks and fuzzers aside) passes its line as a literal number, so that the unit and
number users know a report by stay the same when the code moves (orbel/README.md).
CORE_REPORT is the way to report the calling file and line.

    check-core-errors.py <source root> [<build dir>]

Prints "file:line: why" for each fault and fails when there is any."""
import os
import re
import sys

from product_files import product_files, top_folders

# Helpers that take the number and hand it on to CoreError: (argument index of the number,
# the file that defines them, the parameter they hand on). Their callers pass literals too.
FORWARDERS = {
    "QtReport": (0, "core/storage/QUADTREE.cpp", "line"),
}
CALLS = {"CoreError": 1, **{name: index for name, (index, _, _) in FORWARDERS.items()}}
CALL_RE = re.compile(r"\b(" + "|".join(CALLS) + r")\s*\(")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")


def sources(root, build):
    for top in top_folders(root, build):
        yield from product_files(root, top, SOURCE_SUFFIXES)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, as stripped texts."""
    args, depth, current, i, quote = [], 0, [], start + 1, None
    while i < len(text):
        c = text[i]
        if quote:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            current.append(c)
        elif c in "([{":
            depth += 1
            current.append(c)
        elif c in ")]}":
            if depth == 0:
                args.append("".join(current).strip())
                return args
            depth -= 1
            current.append(c)
        elif c == "," and depth == 0:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    return args


def faults_in(rel, text):
    lines = text.split("\n")
    offsets, pos = [], 0
    for line in lines:
        offsets.append(pos)
        pos += len(line) + 1
    for m in CALL_RE.finditer(text):
        number = text.count("\n", 0, m.start())
        line = lines[number]
        before = line[: m.start() - offsets[number]]
        # Comments, the reporting macros and the declarations and definitions themselves.
        if "//" in before or line.lstrip().startswith(("#", "*", "/*")):
            continue
        if re.search(r"\b(void|ORBEL_CORE_API|HRESULT)\s*$", before):
            continue
        name = m.group(1)
        args = arguments(text, m.end() - 1)
        index = CALLS[name]
        given = args[index] if index < len(args) else ""
        if re.fullmatch(r"[0-9]+", given):
            continue
        if name == "CoreError" and any(rel == file and given == param
                                       for _, file, param in FORWARDERS.values()):
            continue
        yield (f"{rel}:{number + 1}: {name} takes a literal report number, not '{given}' "
               f"(a fixed number with its comment, or CORE_REPORT for the calling line)")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    build = sys.argv[2] if len(sys.argv) > 2 else None
    faults, count = [], 0
    for rel in sources(root, build):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if not CALL_RE.search(text):
            continue
        count += 1
        faults.extend(faults_in(rel, text))
    for fault in faults:
        print(fault)
    if faults:
        print(f"core_errors: {len(faults)} fault(s) (rule: orbel/README.md)")
        return 1
    print(f"core_errors: {count} files with reports, every number fixed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
