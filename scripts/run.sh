#!/usr/bin/env bash
# Runs the main program on the sample document, under Xvfb when there is no display.
# Until the main program exists, says what can be run so far.
set -euo pipefail
build=${1:-build}
program="$build/vanilla/orbelgis"
if [ ! -x "$program" ]; then
  cat <<MSG
The main program (orbelgis) is not built yet: there is nothing to open a map with.
What runs so far are the core geometry library, the platform layer (registry, INI files,
components, automation, the drawing surface, windows, the forms package, the language run time,
databases), the engine's object model, storage, document, editing and view, the form and
toolbar controls, the support libraries and the registration tools, through their tests,
benchmarks and fuzz targets:
  make test     builds everything and runs all tests
  make asan     the same under AddressSanitizer and UndefinedBehaviorSanitizer
  make bench    the benchmarks in bench/
  make fuzz     the libFuzzer targets, each for FUZZ_SECONDS (default 60)
MSG
  exit 0
fi
unset QT_QPA_PLATFORM
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$program" testdata/sample
fi
exec "$program" testdata/sample
