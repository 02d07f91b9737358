#!/usr/bin/env bash
# Regenerates docs/gallery/: each menu of the menu strip open (with one of
# its submenus where it has them) while a clip plays, the preferences dialog
# and the message box, on a private X server as the README shows them.
#   scripts/gallery.sh                 builds into build/ first
#   VELMORA_BUILD_DIR=DIR scripts/gallery.sh   uses an existing build in DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
VELMORA_PACKAGES+=(imagemagick)
velmora_install_packages
build="${VELMORA_BUILD_DIR:-}"
if [ -z "$build" ]; then
  build="$VELMORA_ROOT/build"
  velmora_build "$build" -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
fi
mkdir -p "$VELMORA_ROOT/docs/gallery"

"$VELMORA_ROOT/tests/e2e/with-xvfb.sh" bash -c '
  set -euo pipefail
  bin="$1"; out="$2"
  mkdir -p "$HOME/.mplayer" "$HOME/Videos" "$XDG_DATA_HOME/Velmora BluRay Player"
  echo "ao=null" > "$HOME/.mplayer/config"
  clip="$HOME/Videos/Big Buck Test.mkv"
  ffmpeg -loglevel error -y -f lavfi -i "testsrc=duration=120:size=1280x720:rate=25" \
    -f lavfi -i "sine=f=440:d=120" -f lavfi -i "sine=f=880:d=120" \
    -map 0 -map 1 -map 2 -c:v libx264 -pix_fmt yuv420p -c:a aac "$clip"
  printf "%s\n" "$HOME/Videos/Holiday 2024.mkv" "$HOME/Videos/Concert/BDMV-backup" \
    > "$XDG_DATA_HOME/Velmora BluRay Player/RecentConfig.txt"

  cd "$bin"
  ./velmora-bluray-player & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  id=""
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^Velmora BluRay Player$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "the window did not appear"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  sleep 1

  # Opens menu N (1 File ... 6 Help) with a click on its button.
  open_menu() { xdotool mousemove $((X + ($1 - 1) * 100 + 50)) $((Y + 11)) click 1; sleep 0.6; }
  keys() { for k in "$@"; do xdotool key "$k"; sleep 0.25; done; }
  shot() { sleep 0.6; import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1"; }
  close_menus() { keys Escape Escape Escape; sleep 0.3; }

  # File, with the recent files, before anything plays.
  open_menu 1; keys Down Down Down Right; shot menu-file.png; close_menus

  # Open the clip as a user would: File, Open File..., its name, Return.
  open_menu 1; keys Down Return; sleep 1.5
  xdotool type --delay 20 "$clip"; keys Return
  sleep 4
  xdotool mousemove $((X + 900)) $((Y + 300))

  open_menu 2; keys Down; shot menu-controls.png; close_menus
  open_menu 3; keys Up Up Right; shot menu-video.png; close_menus
  open_menu 4; keys Down Right; shot menu-audio.png; close_menus
  open_menu 5; keys Down; shot menu-tools.png; close_menus
  open_menu 6; keys Up Right; shot menu-help.png; close_menus

  # The preferences dialog: Tools, Preferences...
  open_menu 5; keys Down Down Return; sleep 1.5
  dialog=$(xdotool search --onlyvisible --name "Preferences" | head -n1 || true)
  [ -n "$dialog" ] || { echo "the preferences dialog did not appear"; exit 1; }
  import -window "$dialog" "$out/dialog-preferences.png"
  keys Escape
  sleep 0.5

  # The message box: File, Open Disc..., a folder that holds no disc.
  open_menu 1; keys Down Down Return; sleep 1.5
  xdotool type --delay 20 "$HOME/Videos"; keys Return
  sleep 1.5
  box=$(xdotool search --onlyvisible --name "^Velmora Player$" | head -n1 || true)
  [ -n "$box" ] || { echo "the message box did not appear"; exit 1; }
  import -window "$box" "$out/dialog-message.png"
  keys Return
' _ "$build/bin" "$VELMORA_ROOT/docs/gallery"
echo "wrote docs/gallery/"
