#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# --no-install-recommends keeps Qt's SQLite driver out: it would link plain SQLite
# beside SQLCipher.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache pkg-config g++
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  libsqlcipher-dev libsodium-dev libxlsxwriter-dev libjpeg-dev libqrencode-dev
  fonts-wqy-microhei
  poppler-utils unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
