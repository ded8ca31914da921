#!/usr/bin/env bash
# Installs the Debian packages that Rukna builds, runs and is tested with, and any
# further packages named as arguments (scripts/fuzz.sh adds clang's fuzzer runtime).
set -euo pipefail
packages=("$@"
  cmake ninja-build g++ ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  postgresql postgresql-15-pgtap pgbouncer libpq-dev unixodbc-dev tdsodbc odbc-postgresql libsqliteodbc
  libsqlite3-dev libxlsxwriter-dev libsodium-dev fonts-noto-core python3 unzip librsvg2-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
