#!/usr/bin/env bash
# Builds the player (installing what is missing) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
velmora_install_packages
velmora_build "$VELMORA_ROOT/build" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
cd "$VELMORA_ROOT/build/bin"
exec ./velmora-bluray-player
