#!/usr/bin/env bash
# Installs what is missing, builds the checked suite into build-check/ and runs every
# test program there: assertions on (Qt's too), AddressSanitizer with leak checks and
# UndefinedBehaviorSanitizer, both stopping at the first fault, and warnings in our
# own code as errors. scripts/run.sh keeps building the optimised program in build/.
# JOBS limits the parallel compile and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/deps.sh
jobs="${JOBS:-$(nproc)}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Debug keeps assert and Q_ASSERT; -O1 keeps the sanitized tests quick, line tables
# (-g1) are enough for the reports and halve the compile time.
[ -f build-check/CMakeCache.txt ] || cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
  -DDELIVERY_WERROR=ON -DDELIVERY_SANITIZE=ON "${launcher[@]}"
cmake --build build-check -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers.supp:print_suppressions=0"
ctest --test-dir build-check --output-on-failure --no-tests=error -j "$jobs"
