#!/usr/bin/env bash
# Regenerates docs/start-page.png: the player's start page on a private X
# server, as the README shows it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
VELMORA_PACKAGES+=(imagemagick)
velmora_install_packages
velmora_build "$VELMORA_ROOT/build" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF

"$VELMORA_ROOT/tests/e2e/with-xvfb.sh" bash -c '
  set -euo pipefail
  cd "$1/build/bin"
  ./velmora-bluray-player & pid=$!
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^Velmora BluRay Player$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "the window did not appear"; kill $pid; exit 1; }
  sleep 1 # let the first paint settle before the picture is taken
  import -window "$id" "$1/docs/start-page.png"
  kill $pid
' _ "$VELMORA_ROOT"
echo "wrote docs/start-page.png"
