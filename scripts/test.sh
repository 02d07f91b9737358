#!/usr/bin/env bash
# Builds the player and runs every test: unit and end-to-end tests on the
# normal build, then the unit tests again under AddressSanitizer and UBSan.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
velmora_install_packages

velmora_build "$VELMORA_ROOT/build" -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON
(cd "$VELMORA_ROOT/build" && ctest --output-on-failure --timeout 300 -j2)

velmora_build "$VELMORA_ROOT/build-asan" -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=ON -DVELMORA_BENCH=OFF
(cd "$VELMORA_ROOT/build-asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --timeout 300 -j2 -L unit)
