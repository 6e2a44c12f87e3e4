#!/usr/bin/env bash
# Runs every benchmark program built under <build>/bench, in a home of their own prepared as
# a user's is: the sample's symbol file under the default names and its bitmaps, found from
# the working folder as a document without paths finds them.
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
home="$build/bench-home"
rm -rf "$home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
for name in orbelgis markers template; do cp "$root/testdata/sample/sample.sym" "$home/$name.sym"; done
cp "$root/testdata/sample/bitmaps/"*.bmp "$home/"
export ORBEL_HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$home"
found=0
failed=()
for b in "$build"/bench/bench_*; do
  # Regular programs only: the build keeps folders of the same prefix beside them.
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "== $name"
  # A benchmark that could not run its case reports it and still exits 0: count it too.
  if ! "$b" --benchmark_min_time=0.2 2>&1 | tee "$home/$name.log" || grep -q "ERROR OCCURRED" "$home/$name.log"; then
    failed+=("$name")
  fi
done
[ $found -eq 1 ] || echo "No benchmarks built yet."
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
