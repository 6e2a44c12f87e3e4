#!/usr/bin/env bash
# Shows the sample map: the main program when it is built, else the minimal map host.
# The main program starts in a home generated beside it at each run (make_runhome): a fresh
# working copy of the sample, never testdata/sample itself, and a sample user to log in as.
# Without a display the program runs under Xvfb, the login is typed through XTest and a
# screenshot is written instead of staying open.
set -euo pipefail
build=${1:-build}
program="$build/vanilla/orbelgis"
generator="$build/vanilla/docdb/make_runhome"
typist="$build/platform/xtype"
host="$build/core/view/maphost/maphost"
unset QT_QPA_PLATFORM
if [ -x "$program" ]; then
  if [ ! -x "$generator" ]; then
    echo "The main program's home generator is not built: run 'make run' or 'make build' first." >&2
    exit 1
  fi
  # The program makes its own folder current: paths handed to it are whole.
  whole=$(cd "$build" && pwd)
  # The program's data folder (its registry, its lock): one of the build's own unless one is set.
  export ORBEL_HOME="${ORBEL_HOME:-$whole/orbelgis-home}"
  mkdir -p "$ORBEL_HOME"
  login=$(QT_QPA_PLATFORM=offscreen "$generator" "$build/vanilla" testdata/sample)
  echo "$login"
  user=$(sed -n 's/^User name: //p' <<<"$login")
  password=$(sed -n 's/^Password: //p' <<<"$login")
  if [ -z "${DISPLAY:-}" ]; then
    if [ ! -x "$typist" ]; then
      echo "No display, and the login typist $typist is not built (it comes with the tests)." >&2
      exit 1
    fi
    shot="$whole/orbelgis-screenshot.png"
    # On the virtual server the typist waits for the login window and types the sample
    # login; the program prints the screenshot's path once the main window has painted. A
    # login that could not be typed would leave the program waiting: it is stopped.
    under_xvfb='
      "$3" --screenshot "$4" &
      started=$!
      if ! "$1" --window "Orbel GIS Log-In" --timeout 60 "$2"; then
        kill "$started" 2>/dev/null || true
        wait "$started" 2>/dev/null || true
        exit 1
      fi
      wait "$started"'
    exec xvfb-run -a bash -c "$under_xvfb" run "$typist" "$user"$'\t'"$password"$'\n' "$program" "$shot"
  fi
  exec "$program"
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
