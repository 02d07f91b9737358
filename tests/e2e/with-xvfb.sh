#!/usr/bin/env bash
# Runs one command on a private X server with a private home, so that an
# end-to-end test never touches the user's desktop, files or session bus.
#   with-xvfb.sh [--wm] COMMAND [ARGS...]
# --wm also runs openbox (minimise and restore need a window manager).
set -euo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi

sandbox="$(mktemp -d /tmp/velmora-e2e.XXXXXX)"
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/config" "$sandbox/cache" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$sandbox"
}
trap cleanup EXIT

# -displayfd picks a free display number and tells us which.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$sandbox/display" 2>"$sandbox/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$sandbox/display" ] && break
  sleep 0.05
done
[ -s "$sandbox/display" ] || { echo "Xvfb did not start"; cat "$sandbox/xvfb.log"; exit 1; }

export DISPLAY=":$(head -n1 "$sandbox/display")"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
export QT_QPA_PLATFORM=xcb
export VELMORA_E2E_SANDBOX="$sandbox"

if [ "$wm" = 1 ]; then
  openbox --sm-disable >"$sandbox/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

"$@"
