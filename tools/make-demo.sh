#!/usr/bin/env bash
# Makes, once, a small demo of every kind of source in FOLDER:
#   FOLDER/bluray/   Blu-ray tree with three titles (tools/bdgen/examples/three_titles.json)
#   FOLDER/dvd/      DVD tree (VIDEO_TS) with one title
#   FOLDER/demo-clip.mp4   a 10-second clip
# Whatever is already there is kept; a missing piece is built in a temporary
# folder beside it and moved into place, so an interrupted run leaves no half tree.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
folder="$1"
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$folder"

if [ ! -f "$folder/bluray/BDMV/index.bdmv" ]; then
  echo "make-demo: Blu-ray tree in $folder/bluray"
  rm -rf "$folder/.bluray.part"
  python3 "$tools/bdgen/bdgen.py" --quiet "$tools/bdgen/examples/three_titles.json" "$folder/.bluray.part"
  rm -rf "$folder/bluray"
  mv "$folder/.bluray.part" "$folder/bluray"
fi

if [ ! -f "$folder/dvd/VIDEO_TS/VIDEO_TS.IFO" ]; then
  echo "make-demo: DVD tree in $folder/dvd"
  rm -rf "$folder/.dvd.part"
  python3 "$tools/bdgen/dvdgen.py" "$folder/.dvd.part" --duration 6
  rm -rf "$folder/dvd"
  mv "$folder/.dvd.part" "$folder/dvd"
fi

if [ ! -f "$folder/demo-clip.mp4" ]; then
  echo "make-demo: clip $folder/demo-clip.mp4"
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=10" \
    -f lavfi -i "sine=f=440:sample_rate=48000:d=10" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k \
    -movflags +faststart "$folder/.demo-clip.part.mp4"
  mv "$folder/.demo-clip.part.mp4" "$folder/demo-clip.mp4"
fi
