#!/usr/bin/env python3
"""Builds a small PAL DVD folder tree (VIDEO_TS) with ffmpeg and dvdauthor.

    dvdgen.py OUTDIR [--duration SECONDS] [--titles N]

Each title is an MPEG-2 programme stream (ffmpeg -target pal-dvd) that shows
"DVD TITLE n" and the time, with a tone of its own; chapters every 2 s.
MPlayer plays it with: mplayer dvd://1 -dvd-device OUTDIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bdgen import find_font  # noqa: E402


def build_dvd(outdir, duration=4.0, titles=1, ffmpeg="ffmpeg", dvdauthor="dvdauthor"):
    font = find_font()
    video_ts = os.path.join(outdir, "VIDEO_TS")
    for sub in ("VIDEO_TS", "AUDIO_TS"):
        p = os.path.join(outdir, sub)
        if os.path.isdir(p):
            shutil.rmtree(p)
    os.makedirs(outdir, exist_ok=True)
    env = dict(os.environ, VIDEO_FORMAT="PAL")
    dur = "%.3f" % float(duration)
    chapters = ",".join("0:00:%02d" % s for s in range(0, max(1, int(duration)), 2))
    with tempfile.TemporaryDirectory(prefix="dvdgen-") as work:
        for n in range(1, titles + 1):
            mpg = os.path.join(work, "title%d.mpg" % n)
            vf = ("drawtext=fontfile='{f}':text='DVD TITLE {n}':fontcolor=white:fontsize=64:"
                  "x=(w-tw)/2:y=h/4,"
                  "drawtext=fontfile='{f}':text='%{{pts\\:hms}}':fontcolor=yellow:fontsize=56:"
                  "x=(w-tw)/2:y=h/2").format(f=font, n=n)
            subprocess.run([ffmpeg, "-v", "error", "-y",
                            "-f", "lavfi", "-i", "color=c=0x30305a:s=720x576:r=25:d=" + dur,
                            "-f", "lavfi", "-i", "sine=f=%d:sample_rate=48000:d=%s" % (440 + 110 * n, dur),
                            "-vf", vf, "-target", "pal-dvd", "-t", dur, mpg], check=True)
            subprocess.run([dvdauthor, "-o", outdir, "-t", "-c", chapters, mpg], check=True,
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([dvdauthor, "-o", outdir, "-T"], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.isfile(os.path.join(video_ts, "VIDEO_TS.IFO")):
        raise RuntimeError("dvdauthor wrote no VIDEO_TS.IFO")
    return video_ts


def main(argv):
    args, duration, titles = [], 4.0, 1
    it = iter(argv[1:])
    try:
        for a in it:
            if a == "--duration":
                duration = float(next(it))
            elif a == "--titles":
                titles = int(next(it))
            elif a.startswith("--"):
                raise ValueError(a)
            else:
                args.append(a)
    except (StopIteration, ValueError):
        args = []
    if len(args) != 1 or titles < 1 or duration <= 0:
        print("usage: dvdgen.py OUTDIR [--duration SECONDS] [--titles N]", file=sys.stderr)
        return 2
    try:
        build_dvd(args[0], duration, titles)
    except (OSError, RuntimeError, subprocess.CalledProcessError) as e:
        print("dvdgen: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
