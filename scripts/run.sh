#!/usr/bin/env bash
# Shows the sample map: the main program when it is built, else the minimal map host.
# Without a display the host runs under Xvfb and writes a screenshot instead of staying open.
set -euo pipefail
build=${1:-build}
program="$build/vanilla/orbelgis"
host="$build/core/view/maphost/maphost"
unset QT_QPA_PLATFORM
if [ -x "$program" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a "$program" testdata/sample
  fi
  exec "$program" testdata/sample
fi
if [ ! -x "$host" ]; then
  echo "Neither the main program nor the map host is built: run 'make run' or 'make build' first." >&2
  exit 1
fi
# The host registers the engine in its data folder: one of the build's own unless one is set.
export ORBEL_HOME="${ORBEL_HOME:-$build/maphost-home}"
mkdir -p "$ORBEL_HOME"
if [ -z "${DISPLAY:-}" ]; then
  shot="$build/sample-screenshot.png"
  exec xvfb-run -a "$host" --screenshot "$shot" testdata/sample
fi
exec "$host" testdata/sample
