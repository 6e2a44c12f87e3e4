#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need.
# Checks first, so a machine that has them all is left alone.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make
  libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev libproj-dev libsqlite3-dev
  qt6-base-dev fonts-liberation fonts-liberation2
  xvfb xauth
)
[ "${ORBEL_DEPS_EXTRA:-}" ] && packages+=(${ORBEL_DEPS_EXTRA})

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
