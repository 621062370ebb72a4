#!/usr/bin/env bash
# Brings the firm's files of the old layout, where the program ran inside the build
# folder, into the program's folder outside it: once, when that folder holds no
# database yet. Copies, so the old files stay where they are; never overwrites.
# Usage: move-old-data.sh OLD_PROGRAM_DIR HOME
set -euo pipefail
old=$1
home=$2
if [ -e "$home/Delivery.pmc" ] || [ ! -f "$old/Delivery.pmc" ]; then exit 0; fi
mkdir -p "$home"
# The program's own files: database, settings, logo, grid layout, backups and the
# report templates the designer saved.
for f in Delivery.pmc delivery.ini LOGO.JPG DBConfig.ini DataBackup report; do
  if [ -e "$old/$f" ]; then cp -an "$old/$f" "$home/"; fi
done
chmod go-rwx "$home/Delivery.pmc"
[ ! -f "$home/delivery.ini" ] || chmod go-rwx "$home/delivery.ini"
echo "已把 $old 中的数据库复制到 $home"
