#!/usr/bin/env python3
"""Checks that clang accepts every source that `make fuzz` compiles with it.

The test build compiles with g++; the fuzz build compiles the same product sources (the
libraries, modules, programs and fuzz targets, not the tests or benchmarks) with clang. A
construct one compiler takes and the other refuses would only show there, so `make test`
runs this over the test build's compile_commands.json: each product entry again, with
clang++ -fsyntax-only (through ccache when there is one, so an unchanged source costs
nothing the second time). Each entry takes a clang precompiled header of the standard
headers the g++ build precompiles (made once per set of language flags, in
<build>/clang-syntax/), which halves the check's cost on a cold build.

    scripts/clang-syntax.py <build dir> [-j N]
"""

import argparse
import hashlib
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


# The flags a clang precompiled header must be made with to be taken by an entry.
PCH_FLAGS = re.compile(r"^(-std=.*|-fPIC|-fPIE|-fpic|-fpie|-fvisibility.*|-fsanitize.*)$")
# What clang says of a precompiled header it cannot take.
PCH_TROUBLE = re.compile(r"precompiled|PCH|AST file")


def clang_command(args, clang):
    """The entry's g++ command as a clang syntax check, its output and g++'s precompiled
    header (the header, or "")."""
    out = [clang]
    output = ""
    pch = ""
    i = 1
    while i < len(args):
        a = args[i]
        if a == "-o":
            output = args[i + 1]
            i += 2
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            pch = args[i + 1]  # g++'s precompiled header: clang takes its own of the same
            i += 2
            continue
        if a in ("-c", "-Winvalid-pch") or a.startswith("-Wno-subobject-linkage"):
            i += 1
            continue
        out.append(a)
        i += 1
    return out + ["-fsyntax-only", "-w"], output, pch


def make_pch(header, command, folder, env):
    """A clang precompiled header of header for entries like command, or None when clang
    cannot make one (the entries then read their headers themselves)."""
    flags = [a for a in command[1:] if PCH_FLAGS.match(a)]
    key = hashlib.sha1("\0".join([header] + flags).encode()).hexdigest()[:16]
    pch = os.path.join(folder, key + ".pch")
    if os.path.exists(pch) and os.path.getmtime(pch) >= os.path.getmtime(header):
        return pch
    os.makedirs(folder, exist_ok=True)
    partial = pch + ".part"
    # Not through ccache: the header records the absolute paths it was made from, so a
    # cached one from another folder would name files this build does not have. No
    # timestamp inside, so that ccache can hash the entries that take it.
    run = subprocess.run([command[0], "-x", "c++-header", header, "-o", partial, "-w",
                          "-Xclang", "-fno-pch-timestamp"] + flags,
                         env=env, capture_output=True, text=True)
    if run.returncode != 0:
        print(f"clang could not precompile {header}; checking without:\n{run.stderr[:2000]}")
        return None
    os.replace(partial, pch)
    return pch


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
               CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime")
    launcher = [ccache] if ccache else []

    build = os.path.abspath(opts.build)
    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        entries = json.load(f)
    jobs = []
    lib_pch = ""
    for e in entries:
        source = e["file"]
        inside = "/" + os.path.relpath(source, build if source.startswith(build) else source_root)
        if "cmake_pch" in source or source.endswith("_pch.cpp") or TEST_PATH.search(inside):
            continue
        command, output, pch = clang_command(shlex.split(e["command"]), clang)
        if TEST_TARGET.search(target_of(output)):
            continue
        if "orbel_lib_pch" in pch:
            lib_pch = pch
        jobs.append([e["directory"], command, source, pch])

    # Every product entry takes the standard headers first, as the libraries' units do: for
    # a syntax check that only saves reading them again.
    folder = os.path.join(build, "clang-syntax")
    made = {}
    for job in jobs:
        header = job[3] or lib_pch
        if not header:
            continue
        key = (header, tuple(a for a in job[1] if PCH_FLAGS.match(a)))
        if key not in made:
            made[key] = make_pch(header, job[1], folder, env)
        job[3] = made[key]

    def check(job):
        directory, command, source, pch = job
        full = launcher + command + (["-include-pch", pch] if pch else [])
        run = subprocess.run(full, cwd=directory, env=env, capture_output=True, text=True)
        if run.returncode != 0 and pch and PCH_TROUBLE.search(run.stderr):
            # A header the entry cannot take: check it reading its own headers.
            run = subprocess.run(launcher + command, cwd=directory, env=env, capture_output=True, text=True)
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
