#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and benchmarks need.
# Skips apt-get entirely when everything is already there.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libsqlite3-dev libsodium-dev libssl-dev libxlsxwriter-dev unixodbc-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpq-dev
  postgresql fonts-dejavu-core poppler-utils qt6-translations-l10n
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
echo "Instalando: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
