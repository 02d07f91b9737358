#!/usr/bin/env python3
"""Builds a Blu-ray folder tree (BDMV) from a small JSON description.

    bdgen.py DESCRIPTION.json OUTDIR [--no-media|--no-clips] [--quiet]

See README.md beside this file for the description format. As a module:
    from bdgen import build_tree, load_description
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bdformat as fmt  # noqa: E402
import m2ts  # noqa: E402
import pgs  # noqa: E402

TICKS = 45000  # clock of playlist and clip times
ASSUMED_FIRST_PTS45 = 63000  # where ffmpeg's muxer starts (1.4 s), used without media

_COLOURS = ["0x1f3a5f", "0x5f1f3a", "0x2f5f1f", "0x5f4a1f", "0x3a1f5f", "0x1f5f57",
            "0x4f4f4f", "0x6a2f10"]
_FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf",
]


class DescriptionError(ValueError):
    pass


def load_description(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def find_font():
    for p in _FONT_CANDIDATES:
        if os.path.isfile(p):
            return p
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}", "sans:bold"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        if out and os.path.isfile(out):
            return out
    except (OSError, subprocess.CalledProcessError):
        pass
    raise RuntimeError("no font for ffmpeg's drawtext (install fonts-dejavu-core)")


def _num(n):
    n = int(n)
    if not 0 <= n <= 99999:
        raise DescriptionError("number %d is not 0..99999" % n)
    return "%05d" % n


def _fps_rate(fps):
    f = float(fps)
    if abs(f - 23.976) < 0.01:
        return "24000/1001", f
    if abs(f - 29.97) < 0.01:
        return "30000/1001", f
    if abs(f - 59.94) < 0.01:
        return "60000/1001", f
    return str(int(round(f))), f


def _parse_size(text):
    try:
        w, h = (int(v) for v in str(text).lower().split("x"))
    except ValueError:
        raise DescriptionError("bad size %r, want WxH" % text)
    return w, h


# ---------------------------------------------------------------- clips

class Clip:
    def __init__(self, d):
        self.id = _num(d["id"])
        self.duration = float(d.get("duration", 4))
        self.width, self.height = _parse_size(d.get("resolution", "320x180"))
        self.fps_arg, self.fps = _fps_rate(d.get("fps", 25))
        self.audio = d.get("audio", [{"lang": "eng", "codec": "ac3"}])
        self.subtitles = d.get("subtitles", [])
        for a in self.audio:
            if a.get("codec", "ac3") not in fmt.AUDIO_CODING:
                raise DescriptionError("clip %s: audio codec %r is not one of %s"
                                       % (self.id, a.get("codec"), sorted(fmt.AUDIO_CODING)))
        self.colour = d.get("color", _COLOURS[int(self.id) % len(_COLOURS)])
        self.label = d.get("label", "CLIP %s" % self.id)
        # filled by encode() or synthesize()
        self.first_pts45 = ASSUMED_FIRST_PTS45
        self.end_pts45 = ASSUMED_FIRST_PTS45 + int(round(self.duration * TICKS))
        self.streams = self._described_streams()
        self.packets = 0
        self.key_frames = []
        self.pcr_pid = fmt.VIDEO_PID

    def _described_streams(self):
        streams = [fmt.Stream("video", fmt.VIDEO_PID, fmt.VIDEO_H264,
                              fmt=fmt.video_format_code(self.height),
                              rate=fmt.frame_rate_code(self.fps))]
        for i, a in enumerate(self.audio):
            streams.append(fmt.Stream("audio", fmt.AUDIO_PID0 + i,
                                      fmt.AUDIO_CODING[a.get("codec", "ac3")],
                                      lang=a.get("lang", "eng"), fmt=3, rate=1))
        for i, s in enumerate(self.subtitles):
            streams.append(fmt.Stream("pg", fmt.PG_PID0 + i, fmt.PG_CODING,
                                      lang=s.get("lang", "eng")))
        return streams

    def synthesize(self):
        """Clip information without a stream: one key frame a second."""
        per_second = 200
        seconds = max(1, int(self.duration + 0.999))
        self.packets = seconds * per_second
        self.key_frames = [((self.first_pts45 + s * TICKS) * 2, s * per_second)
                           for s in range(seconds)]

    def encode(self, ffmpeg, font, m2ts_path, workdir):
        dur = "%.3f" % self.duration
        label = self.label.replace("\\", "").replace("'", "").replace(":", "\\:")
        big = max(12, self.height // 6)
        vf = ("drawtext=fontfile='{f}':text='{l}':fontcolor=white:fontsize={b}:"
              "x=(w-tw)/2:y=h/5,"
              "drawtext=fontfile='{f}':text='%{{pts\\:hms}}':fontcolor=yellow:fontsize={s}:"
              "x=(w-tw)/2:y=h/2").format(f=font, l=label, b=big, s=max(10, big * 4 // 5))
        cmd = [ffmpeg, "-v", "error", "-y",
               "-f", "lavfi", "-i", "color=c=%s:s=%dx%d:r=%s:d=%s"
               % (self.colour, self.width, self.height, self.fps_arg, dur)]
        for i, _ in enumerate(self.audio):
            cmd += ["-f", "lavfi", "-i", "sine=f=%d:sample_rate=48000:d=%s" % (330 + 110 * i, dur)]
        for i, s in enumerate(self.subtitles):
            sup = os.path.join(workdir, "%s_%d.sup" % (self.id, i))
            pgs.write_sup(sup, ffmpeg, font, "%s %s" % (s.get("lang", "eng").upper(), self.id),
                          self.duration, self.width, self.height)
            cmd += ["-i", sup]
        cmd += ["-map", "0:v"]
        for i, _ in enumerate(self.audio):
            cmd += ["-map", "%d:a" % (1 + i)]
        for i, _ in enumerate(self.subtitles):
            cmd += ["-map", "%d:s" % (1 + len(self.audio) + i)]
        keyint = str(max(1, int(round(self.fps))))
        cmd += ["-vf", vf, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                "-g", keyint, "-bf", "0", "-x264-params", "force-cfr=1"]
        for i, a in enumerate(self.audio):
            codec = a.get("codec", "ac3")
            tag = "-c:a:%d" % i
            if codec == "ac3":
                cmd += [tag, "ac3", "-b:a:%d" % i, "96k"]
            elif codec == "eac3":
                cmd += [tag, "eac3", "-b:a:%d" % i, "96k"]
            elif codec == "lpcm":
                cmd += [tag, "pcm_bluray"]
            elif codec == "dts":
                cmd += [tag, "dca", "-b:a:%d" % i, "768k", "-strict", "-2"]
            cmd += ["-metadata:s:a:%d" % i, "language=%s" % a.get("lang", "eng")]
        if self.audio:
            cmd += ["-ac", "2", "-ar", "48000"]
        for i, s in enumerate(self.subtitles):
            cmd += ["-c:s:%d" % i, "copy", "-metadata:s:s:%d" % i,
                    "language=%s" % s.get("lang", "eng")]
        cmd += ["-t", dur, "-f", "mpegts", "-mpegts_m2ts_mode", "1", m2ts_path]
        subprocess.run(cmd, check=True)
        self._read_back(m2ts_path)

    def _read_back(self, path):
        scan = m2ts.scan(path)
        if scan.first_video_pts is None or not scan.key_frames:
            raise RuntimeError("%s: no video key frame found" % path)
        self.packets = scan.packets
        self.pcr_pid = scan.pcr_pid or fmt.VIDEO_PID
        self.key_frames = scan.key_frames
        frame90 = int(round(90000 / self.fps))
        self.first_pts45 = scan.first_video_pts // 2
        self.end_pts45 = (scan.last_video_pts + frame90) // 2
        # The stream tables name the PIDs ffmpeg really used, in PMT order.
        audio_pids = [pid for t, pid in scan.pmt_streams if 0x1100 <= pid < 0x1200]
        pg_pids = [pid for t, pid in scan.pmt_streams if 0x1200 <= pid < 0x1300]
        if len(audio_pids) != len(self.audio) or len(pg_pids) != len(self.subtitles):
            raise RuntimeError("%s: PMT streams %r do not match the description"
                               % (path, scan.pmt_streams))
        a = iter(audio_pids)
        p = iter(pg_pids)
        for s in self.streams:
            if s.kind == "audio":
                s.pid = next(a)
            elif s.kind == "pg":
                s.pid = next(p)

    def clpi_bytes(self):
        return fmt.clpi(self.streams, self.packets, self.first_pts45, self.end_pts45,
                        self.key_frames, pcr_pid=self.pcr_pid)


# ---------------------------------------------------------------- titles

def _time(value, clip, what):
    """Seconds from the clip's first picture, or {"ticks": raw}."""
    if isinstance(value, dict):
        if "ticks" not in value:
            raise DescriptionError("%s: want seconds or {\"ticks\": N}" % what)
        return int(value["ticks"])
    return clip.first_pts45 + int(round(float(value) * TICKS))


def _build_playlist(t, clips):
    number = _num(t["playlist"])
    items = []
    item_meta = []
    for k, it in enumerate(t.get("items", [])):
        cid = _num(it["clip"])
        if cid not in clips:
            raise DescriptionError("playlist %s item %d: clip %s is not described" % (number, k, cid))
        clip = clips[cid]
        tin = _time(it.get("in", 0), clip, "playlist %s item %d in" % (number, k))
        tout = _time(it.get("out", clip.duration), clip, "playlist %s item %d out" % (number, k))
        angles = [_num(a) for a in it.get("angles", [])]
        for a in angles:
            if a not in clips:
                raise DescriptionError("playlist %s item %d: angle clip %s is not described"
                                       % (number, k, a))
        streams = clip.streams if it.get("streams", True) else []
        items.append(fmt.play_item(cid, tin, tout, streams, angles=angles))
        item_meta.append({"clip": cid, "in": tin, "out": tout, "angles": angles,
                          "streams": streams})

    starts = []
    total = 0
    for m in item_meta:
        starts.append(total)
        total += m["out"] - m["in"]

    def place(mark, mtype):
        if isinstance(mark, dict) and "ticks" in mark:
            ref = int(mark.get("item", 0))
            ticks = int(mark["ticks"])
            tt = (starts[ref] + ticks - item_meta[ref]["in"]) if ref < len(item_meta) else ticks
            return (tt, mtype, ref, ticks)
        at = mark["at"] if isinstance(mark, dict) else mark
        tt = int(round(float(at) * TICKS))
        if not item_meta:
            raise DescriptionError("playlist %s: a mark needs an item" % number)
        ref = len(item_meta) - 1
        for k in range(len(item_meta)):
            if tt < starts[k] + (item_meta[k]["out"] - item_meta[k]["in"]):
                ref = k
                break
        return (tt, mtype, ref, item_meta[ref]["in"] + tt - starts[ref])

    placed = [place(c, 1) for c in t.get("chapters", [0] if item_meta else [])]
    for m in t.get("marks", []):
        placed.append(place(m, int(m.get("type", 2)) if isinstance(m, dict) else 2))
    placed.sort(key=lambda e: e[0])
    data = fmt.mpls(items, [(mt, ref, ticks) for _, mt, ref, ticks in placed],
                    playback_type=int(t.get("playback_type", 1)))
    # Damage on purpose, for bad-input tests: overwrite bytes, then cut.
    for patch in t.get("patch", []):
        off = int(patch["offset"])
        new = bytes.fromhex(patch["hex"])
        data = data[:off].ljust(off, b"\0") + new + data[off + len(new):]
    if "truncate" in t:
        data = data[:int(t["truncate"])]
    first_streams = item_meta[0]["streams"] if item_meta else []
    info = {
        "duration_ticks": total,
        "duration_ms": total * 1000 // TICKS,
        "chapters_ms": [tt * 1000 // TICKS for tt, mt, _, _ in placed if mt == 1],
        "chapters_ticks": [tt for tt, mt, _, _ in placed if mt == 1],
        "marks": [{"type": mt, "item": ref, "ticks": ticks, "at_ticks": tt}
                  for tt, mt, ref, ticks in placed],
        "items": [{"clip": m["clip"], "in": m["in"], "out": m["out"], "angles": m["angles"]}
                  for m in item_meta],
        "audio": [s.lang for s in first_streams if s.kind == "audio"],
        "subtitles": [s.lang for s in first_streams if s.kind == "pg"],
    }
    return number, data, info


def _junk_bytes(spec, rng):
    if "text" in spec:
        return spec["text"].encode("utf-8")
    if "hex" in spec:
        return bytes.fromhex(spec["hex"])
    return bytes(rng.getrandbits(8) for _ in range(int(spec.get("size", 64))))


def _bulk(spec, clips, taken, rng):
    """Many playlists for benchmark trees; returns [(name, bytes, info or None)]."""
    count = int(spec["count"])
    first = int(spec.get("first", 1))
    ratio = float(spec.get("duplicate_ratio", 0.0))
    clip_ids = [_num(c) for c in spec.get("clips", sorted(clips)[:1])]
    for c in clip_ids:
        if c not in clips:
            raise DescriptionError("bulk: clip %s is not described" % c)
    out = []
    uniques = []
    for k in range(count):
        name = _num(first + k)
        if name in taken:
            raise DescriptionError("bulk: playlist %s is already taken" % name)
        taken.add(name)
        dup = uniques and int((k + 1) * ratio) > int(k * ratio)
        if dup:
            src = uniques[rng.randrange(len(uniques))]
            out.append((name + ".mpls", src[1], {"duplicate_of": src[0]}))
            continue
        n_items = 1 + k % 3
        items = []
        for j in range(n_items):
            clip = clips[clip_ids[(k + j) % len(clip_ids)]]
            span = clip.end_pts45 - clip.first_pts45
            tin = clip.first_pts45 + (k * 3 + j * 7) % max(1, span // 2)
            items.append({"clip": int(clip.id), "in": {"ticks": tin},
                          "out": {"ticks": clip.end_pts45}})
        _, data, info = _build_playlist({"playlist": first + k, "items": items}, clips)
        uniques.append((name, data))
        out.append((name + ".mpls", data, info))
    junk_kinds = ["text", "random", "truncated", "empty"]
    for j in range(int(spec.get("junk", 0))):
        kind = junk_kinds[j % len(junk_kinds)]
        name = "%s.mpls" % _num(first + count + j)
        if kind == "text":
            data = b"not a playlist %d\n" % j
        elif kind == "random":
            data = bytes(rng.getrandbits(8) for _ in range(96))
        elif kind == "truncated":
            data = uniques[j % len(uniques)][1][:30] if uniques else b"MPLS0200"
        else:
            data = b""
        out.append((name, data, {"junk": kind}))
    return out


# ---------------------------------------------------------------- tree

def _write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def _thumbnail(ffmpeg, font, path, size, name):
    w, h = _parse_size(size)
    text = name.replace("\\", "").replace("'", "").replace(":", "\\:")
    vf = ("drawtext=fontfile='%s':text='%s':fontcolor=white:fontsize=%d:x=(w-tw)/2:y=(h-th)/2"
          % (font, text, max(10, h // 8)))
    subprocess.run([ffmpeg, "-v", "error", "-y", "-f", "lavfi",
                    "-i", "color=c=0x2a4d7a:s=%dx%d:d=1" % (w, h), "-vf", vf,
                    "-frames:v", "1", "-q:v", "3", path], check=True)


def build_tree(desc, outdir, media=None, quiet=True, ffmpeg="ffmpeg"):
    """Writes OUTDIR/BDMV from the description; returns what was written."""
    media = media or desc.get("media", "full")
    if media not in ("full", "clipinfo", "none"):
        raise DescriptionError("media must be full, clipinfo or none")
    rng = random.Random(int(desc.get("seed", 7)))
    bdmv = os.path.join(outdir, "BDMV")
    if os.path.isdir(bdmv):
        shutil.rmtree(bdmv)
    # No BACKUP copies: libbluray falls back to them, which would hide the
    # damage bad-input tests do to a playlist.
    for sub in ("PLAYLIST", "CLIPINF", "STREAM", "AUXDATA"):
        os.makedirs(os.path.join(bdmv, sub), exist_ok=True)

    clips = {}
    for d in desc.get("clips", []):
        c = Clip(d)
        if c.id in clips:
            raise DescriptionError("clip %s described twice" % c.id)
        clips[c.id] = c

    font = find_font() if (media == "full" and clips) or desc.get("thumbnail") else None
    info = {"clips": {}, "titles": {}, "duplicates": {}, "junk": [], "bulk": {}}
    with tempfile.TemporaryDirectory(prefix="bdgen-") as work:
        for cid, c in sorted(clips.items()):
            if media == "full":
                if not quiet:
                    print("encoding clip %s (%.1f s)" % (cid, c.duration), file=sys.stderr)
                c.encode(ffmpeg, font, os.path.join(bdmv, "STREAM", cid + ".m2ts"), work)
            else:
                c.synthesize()
            if media != "none":
                _write(os.path.join(bdmv, "CLIPINF", cid + ".clpi"), c.clpi_bytes())
            info["clips"][cid] = {
                "color": c.colour, "first_pts": c.first_pts45, "end_pts": c.end_pts45,
                "duration_ticks": c.end_pts45 - c.first_pts45, "packets": c.packets,
                "ep_entries": len(c.key_frames),
                "audio": [{"pid": s.pid, "lang": s.lang, "coding": s.coding}
                          for s in c.streams if s.kind == "audio"],
                "subtitles": [{"pid": s.pid, "lang": s.lang}
                              for s in c.streams if s.kind == "pg"],
            }

        playlists = {}
        title_numbers = []
        for t in desc.get("titles", []):
            number, data, tinfo = _build_playlist(t, clips)
            if number in playlists:
                raise DescriptionError("playlist %s described twice" % number)
            playlists[number] = data
            title_numbers.append(int(number))
            info["titles"][number] = tinfo
        for d in desc.get("duplicates", []):
            src, dst = _num(d["of"]), _num(d["playlist"])
            if src not in playlists:
                raise DescriptionError("duplicate of unknown playlist %s" % src)
            if dst in playlists:
                raise DescriptionError("playlist %s described twice" % dst)
            playlists[dst] = playlists[src]
            info["duplicates"][dst] = src
        for number, data in playlists.items():
            _write(os.path.join(bdmv, "PLAYLIST", number + ".mpls"), data)
        for j in desc.get("junk", []):
            path = os.path.join(bdmv, "PLAYLIST", j["name"])
            if j.get("fifo"):
                os.mkfifo(path)
            elif "symlink" in j:
                os.symlink(j["symlink"], path)
            elif j.get("directory"):
                os.makedirs(path)
            else:
                _write(path, _junk_bytes(j, rng))
                if "mode" in j:
                    os.chmod(path, int(str(j["mode"]), 8))
            info["junk"].append(j["name"])
        if desc.get("bulk"):
            for name, data, binfo in _bulk(desc["bulk"], clips, set(playlists), rng):
                _write(os.path.join(bdmv, "PLAYLIST", name), data)
                info["bulk"][name] = binfo

        if desc.get("index", True):
            index = fmt.index_bdmv(len(title_numbers))
            mobj = fmt.movie_object_bdmv(title_numbers or [0])
            _write(os.path.join(bdmv, "index.bdmv"), index)
            _write(os.path.join(bdmv, "MovieObject.bdmv"), mobj)

        if "meta_xml" in desc or desc.get("name") is not None:
            lang = desc.get("language", "eng")
            dl = os.path.join(bdmv, "META", "DL")
            os.makedirs(dl, exist_ok=True)
            if "meta_xml" in desc:
                xml = desc["meta_xml"]
            else:
                th = desc.get("thumbnail")
                xml = fmt.bdmt_xml(desc["name"], lang,
                                   th.get("href") if th else None,
                                   th.get("size") if th else None,
                                   th.get("order", "href-size") if th else "href-size")
                if th and th.get("write", True) and th.get("href"):
                    tpath = os.path.join(dl, th["href"])
                    if "bytes" in th:
                        _write(tpath, bytes.fromhex(th["bytes"]))
                    else:
                        _thumbnail(ffmpeg, font, tpath, th.get("size", "416x240"), desc["name"])
            _write(os.path.join(dl, "bdmt_%s.xml" % lang), xml.encode("utf-8"))

    with open(os.path.join(outdir, "bdgen.json"), "w", encoding="utf-8") as f:
        json.dump(info, f, indent=1, sort_keys=True)
    return info


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    opts = [a for a in argv[1:] if a.startswith("--")]
    if len(args) != 2 or any(o not in ("--no-media", "--no-clips", "--quiet") for o in opts):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    media = None
    if "--no-media" in opts:
        media = "clipinfo"
    if "--no-clips" in opts:
        media = "none"
    try:
        desc = load_description(args[0])
        build_tree(desc, args[1], media=media, quiet="--quiet" in opts)
    except (DescriptionError, KeyError, json.JSONDecodeError) as e:
        print("bdgen: bad description: %s" % e, file=sys.stderr)
        return 1
    except (OSError, RuntimeError, subprocess.CalledProcessError) as e:
        print("bdgen: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
