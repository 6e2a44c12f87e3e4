#!/usr/bin/env python3
"""Checks that clang accepts every source that `make fuzz` compiles with it.

The test build compiles with g++; the fuzz build compiles the same product sources (the
libraries, modules, programs and fuzz targets, not the tests or benchmarks) with clang. A
construct one compiler takes and the other refuses would only show there, so `make test`
runs this over the test build's compile_commands.json: each product entry again, with
clang++ -fsyntax-only (through ccache when there is one, so an unchanged source costs
nothing the second time).

    scripts/clang-syntax.py <build dir> [-j N]
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Sources that only the tests and benchmarks compile.
TEST_TARGET = re.compile(r"(_tests|_live_tests)$|^bench_|^platform_(fuzz_replay|testmain|golden)$")
TEST_PATH = re.compile(r"/(tests|bench|testing)/")


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return m.group(1) if m else ""


def clang_command(args, clang):
    """The entry's g++ command as a clang syntax check, or None for an entry to skip."""
    out = [clang]
    output = ""
    i = 1
    while i < len(args):
        a = args[i]
        if a == "-o":
            output = args[i + 1]
            i += 2
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            i += 2  # g++'s precompiled header; clang reads the sources' own includes
            continue
        if a in ("-c", "-Winvalid-pch") or a.startswith("-Wno-subobject-linkage"):
            i += 1
            continue
        out.append(a)
        i += 1
    return out + ["-fsyntax-only", "-w"], output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    # The cores this process may use, so a run pinned to two cores starts two jobs.
    parser.add_argument("-j", type=int, default=len(os.sched_getaffinity(0)) or 2)
    opts = parser.parse_args()

    clang = os.environ.get("ORBEL_CLANGXX") or shutil.which("clang++")
    if not clang:
        print("clang++ not found: scripts/install-deps.sh installs it", file=sys.stderr)
        return 1
    ccache = shutil.which("ccache")
    source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ, CCACHE_BASEDIR=source_root, CCACHE_NOHASHDIR="true",
               CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime")

    build = os.path.abspath(opts.build)
    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        entries = json.load(f)
    jobs = []
    for e in entries:
        source = e["file"]
        inside = "/" + os.path.relpath(source, build if source.startswith(build) else source_root)
        if "cmake_pch" in source or source.endswith("_pch.cpp") or TEST_PATH.search(inside):
            continue
        command, output = clang_command(shlex.split(e["command"]), clang)
        if TEST_TARGET.search(target_of(output)):
            continue
        jobs.append((e["directory"], ([ccache] if ccache else []) + command, source))

    def check(job):
        directory, command, source = job
        run = subprocess.run(command, cwd=directory, env=env, capture_output=True, text=True)
        return source, run.returncode, run.stderr

    failures = 0
    with ThreadPoolExecutor(max_workers=max(1, opts.j)) as pool:
        for source, code, errors in pool.map(check, jobs):
            if code != 0:
                failures += 1
                print(f"clang rejects {source}:")
                print("\n".join(errors.splitlines()[:40]))
    print(f"clang syntax check: {len(jobs)} sources, {failures} rejected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
