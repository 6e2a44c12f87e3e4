#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need.
# Checks first, so a machine that has them all is left alone.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make python3 clang lld
  libgtest-dev libgmock-dev libbenchmark-dev libgeos-dev libproj-dev libsqlite3-dev sqlite3
  libboost-graph-dev libfmt-dev libgeographiclib-dev
  libgdal-dev gdal-bin libtiff-dev
  libzip-dev zip unzip
  libshp-dev shapelib
  libsodium-dev
  qt6-base-dev fonts-liberation fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
  libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev
  xvfb xauth x11-utils
  poppler-utils
  libwmf-bin
  libsane-dev libsane1 libtiff-tools imagemagick
  locales
  # The HP-GL bench converts its plot with hp2xx, beside the import.
  hp2xx
  # The DGN tests and bench have ogr2ogr write design files from its 2D seed.
  gdal-data
  # The drawing toolkit's tests and the DXF and CAD drawing import modules' fixtures are
  # written with ezdxf (scripts/make-dxf-fixtures.py, the modules' generator scripts).
  python3-ezdxf
)
[ "${ORBEL_DEPS_EXTRA:-}" ] && packages+=(${ORBEL_DEPS_EXTRA})

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

# The statement scanner's tests read numbers under a locale with a decimal comma (they are
# skipped without it). The locale is listed in /etc/locale.gen too, so that a later
# locale-gen (an upgrade of the locales package rebuilds the archive from that list) keeps it.
has_comma_locale() { locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; }
make_comma_locale() {
  has_comma_locale && return 0
  sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen 2>/dev/null || true
  grep -qx 'de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen --keep-existing >/dev/null || echo "Could not generate de_DE.UTF-8" >&2
}

if [ ${#missing[@]} -eq 0 ]; then
  has_comma_locale && exit 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "The de_DE.UTF-8 locale is missing; its scanner test will be skipped. As root:" >&2
    echo "  echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen && locale-gen --keep-existing" >&2
    exit 0
  fi
  make_comma_locale
  exit 0
fi

echo "Missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
make_comma_locale
