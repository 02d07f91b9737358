#!/usr/bin/env bash
# Builds the player (installing what is missing) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
velmora_install_packages
velmora_build "$VELMORA_ROOT/build" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
# Something of every kind to open, made once: a Blu-ray tree, a DVD tree, a clip.
bash "$VELMORA_ROOT/tools/make-demo.sh" "$VELMORA_ROOT/build/demo"
echo "Demo media to open: $VELMORA_ROOT/build/demo (bluray/, dvd/, demo-clip.mp4)"
cd "$VELMORA_ROOT/build/bin"
exec ./velmora-bluray-player
