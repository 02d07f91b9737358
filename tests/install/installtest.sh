#!/usr/bin/env bash
# Installs the build into a scratch folder (DESTDIR) and checks what a user
# gets: the program beside its files, the link in bin/, a valid desktop
# entry and the icons; then starts the program through the link, which must
# find its texts (the English window title comes from Languages/).
#   installtest.sh BUILD_DIR   (run through with-xvfb.sh --wm)
set -euo pipefail
build="$1"
root="$(mktemp -d /tmp/velmora-install.XXXXXX)"
trap 'rm -rf "$root"' EXIT
prefix=/opt/velmora-test
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
p="$root$prefix"
fail() { echo "FAIL: $*"; exit 1; }

for f in velmora-bluray-player config.ini tool Languages/English.ini Languages/German.ini; do
  [ -f "$p/lib/velmora-bluray-player/$f" ] || fail "missing lib/velmora-bluray-player/$f"
done
[ -x "$p/lib/velmora-bluray-player/velmora-bluray-player" ] || fail "program not executable"
[ -x "$p/lib/velmora-bluray-player/tool" ] || fail "tool not executable"
[ -L "$p/bin/velmora-bluray-player" ] || fail "bin/velmora-bluray-player is no link"
[ "$(readlink -f "$p/bin/velmora-bluray-player")" = "$(readlink -f "$p/lib/velmora-bluray-player/velmora-bluray-player")" ] \
  || fail "the link points elsewhere"
desktop="$p/share/applications/velmora-bluray-player.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=velmora-bluray-player %F' "$desktop" || fail "Exec line"
grep -q '^MimeType=.*video/x-matroska;' "$desktop" || fail "MIME types"
if grep -q 'inode/directory' "$desktop"; then fail "claims inode/directory"; fi
for s in 16 24 32 48 64 128 256; do
  icon="$p/share/icons/hicolor/${s}x${s}/apps/velmora-bluray-player.png"
  [ -f "$icon" ] || fail "missing icon $s"
  file "$icon" | grep -q "PNG image data, $s x $s" || fail "icon $s is not a $s x $s PNG"
done

# Started through the link from elsewhere, as the desktop does.
cd "$root"
"$p/bin/velmora-bluray-player" &
pid=$!
title=""
for _ in $(seq 1 100); do
  id="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
  [ -n "$id" ] && title="$(xdotool getwindowname "$id")" && [ -n "$title" ] && break
  sleep 0.1
done
kill "$pid"; wait "$pid" 2>/dev/null || true
[ "$title" = "Velmora BluRay Player" ] || fail "window title '$title'"
echo "PASS: installed layout, desktop entry, icons and start through the link"
