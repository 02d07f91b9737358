#!/usr/bin/env bash
# Installs the Debian packages the player needs to build, run and be tested,
# then configures and builds it. Sourced by run.sh and test.sh.
set -euo pipefail

VELMORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export VELMORA_ROOT

VELMORA_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6network6
  libxcb1-dev libxcb-screensaver0-dev libgl-dev
  mplayer ffmpeg libbluray-dev libbluray-bin
  fonts-crosextra-carlito fonts-wqy-microhei
  xvfb openbox x11-utils xdotool dbus locales desktop-file-utils
  python3 dvdauthor fonts-dejavu-core
)

velmora_install_packages() {
  local missing=()
  local p
  for p in "${VELMORA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# velmora_build DIR [cmake options...]
velmora_build() {
  local dir="$1"
  shift
  cmake -S "$VELMORA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j2
}
