#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into its folder outside the
# build tree and starts it there. The folder is DELIVERY_HOME (default ~/delivery); it
# keeps the firm's data: the demo database is written on the first run only, and
# Delivery.pmc, delivery.ini and DataBackup/ are never replaced afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

home="$(realpath -m "${DELIVERY_HOME:-$HOME/delivery}")"
case "$home/" in
  "$(realpath -m build)/"*) echo "DELIVERY_HOME 必须在 build 目录之外: $home" >&2; exit 2 ;;
esac

# A database from an earlier run inside the build folder moves along on the first run.
scripts/move-old-data.sh build/app "$home"

cmake --install build --prefix "$home" --strip >/dev/null
cd "$home"
if [ ! -e Delivery.pmc ]; then
  ./delivery-mkdb --demo Delivery.pmc </dev/null
fi

# The desktop entry, so that the program starts from the desktop's menu.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cmp -s delivery.desktop "$apps/delivery.desktop" || cp delivery.desktop "$apps/delivery.desktop"

exec ./delivery
