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

# A database from an earlier run inside the build folder moves along on the first run
# (copied; the old files stay where they are).
if [ ! -e "$home/Delivery.pmc" ] && [ -f build/app/Delivery.pmc ]; then
  for f in Delivery.pmc delivery.ini LOGO.jpg DBConfig.ini DataBackup; do
    if [ -e "build/app/$f" ]; then cp -an "build/app/$f" "$home/"; fi
  done
  chmod go-rwx "$home/Delivery.pmc"
  echo "已把 build/app 中的数据库复制到 $home"
fi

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
