#!/usr/bin/env bash
# Runs every fuzz target (<build>/**/*_fuzz) for a bounded time on its corpus under
# <source>/<folder>/fuzz/corpus/<target>; crashes are written to <build>/fuzz-findings.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
out="$build/fuzz-findings"
mkdir -p "$out"
status=0
while IFS= read -r target; do
  name=$(basename "$target")
  rel=$(dirname "${target#"$build"/}")
  corpus="$rel/fuzz/corpus/$name"
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  [ -d "$corpus" ] && cp -n "$corpus"/* "$work"/ 2>/dev/null || true
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -artifact_prefix="$out/$name-" "$work"; then
    status=1
  fi
done < <(find "$build" -type f -perm -u+x -name '*_fuzz' | sort)
exit $status
