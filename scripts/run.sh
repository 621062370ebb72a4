#!/usr/bin/env bash
# Installs what is missing, builds, creates a demo database if there is none and
# starts the program in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
cd build/app
[ -f Delivery.pmc ] || ./delivery-mkdb --demo Delivery.pmc </dev/null
exec ./delivery
