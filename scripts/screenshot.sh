#!/usr/bin/env bash
# Regenerates the README's pictures on a private X server:
# docs/start-page.png (the player as it starts) and docs/disc-page.png (the
# demo Blu-ray tree opened from the command line).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
VELMORA_PACKAGES+=(imagemagick)
velmora_install_packages
velmora_build "$VELMORA_ROOT/build" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
bash "$VELMORA_ROOT/tools/make-demo.sh" "$VELMORA_ROOT/build/demo"

"$VELMORA_ROOT/tests/e2e/with-xvfb.sh" bash -c '
  set -euo pipefail
  root="$1"
  cd "$root/build/bin"
  shoot() { # shoot PICTURE [ARGUMENT...]
    local picture="$1" id="" pid
    shift
    ./velmora-bluray-player "$@" & pid=$!
    for _ in $(seq 1 100); do
      id=$(xdotool search --onlyvisible --name "^Velmora BluRay Player$" 2>/dev/null | head -n1 || true)
      [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "$id" ] || { echo "the window did not appear"; kill $pid; exit 1; }
    sleep 1 # let the first paint settle before the picture is taken
    import -window "$id" "$root/docs/$picture"
    kill $pid
    wait $pid || true
  }
  shoot start-page.png
  shoot disc-page.png "$root/build/demo/bluray"
' _ "$VELMORA_ROOT"
echo "wrote docs/start-page.png and docs/disc-page.png"
