#!/usr/bin/env python3
"""The fixture generator against libbluray's and MPlayer's own view.

Trees are built with tools/bdgen into a temporary folder; libbluray is asked
through bdview.py (a child process, so a libbluray crash fails a test instead
of the run), bd_info and bd_list_titles; MPlayer plays titles and a grabbed
frame's background colour tells which clip played.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BDGEN_DIR = os.path.join(ROOT, "tools", "bdgen")
sys.path.insert(0, BDGEN_DIR)

from bdgen import build_tree, load_description  # noqa: E402
from dvdgen import build_dvd  # noqa: E402

TMP = tempfile.mkdtemp(prefix="bdgen-test-")
ENV = dict(os.environ, HOME=TMP)  # MPlayer writes its config under HOME


def run(cmd, timeout=60):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=timeout, env=ENV)


def libbluray_view(tree, all_titles=False):
    cmd = [sys.executable, os.path.join(BDGEN_DIR, "bdview.py"), tree]
    if all_titles:
        cmd.append("--all")
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                       timeout=60)
    if p.returncode != 0:
        raise AssertionError("bdview failed on %s (exit %d)" % (tree, p.returncode))
    return json.loads(p.stdout)["titles"]


def hex_rgb(colour):
    v = int(colour, 16)
    return (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF


def grab_frame(url_args, outdir, frames=3):
    """Plays a few frames with -vo pnm; returns (exit code, log, pixel at 4,4
    of the last frame)."""
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    p = run(["mplayer", "-nolirc", "-noconfig", "all", "-vo", "pnm:outdir=" + outdir,
             "-ao", "null", "-frames", str(frames)] + url_args)
    shots = sorted(os.listdir(outdir))
    if not shots:
        return p.returncode, p.stdout, None
    with open(os.path.join(outdir, shots[-1]), "rb") as f:
        data = f.read()
    # P6 header: magic, width, height, maxval, then RGB bytes
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width = int(m.group(1))
    off = m.end() + (4 * width + 4) * 3
    return p.returncode, p.stdout, tuple(data[off:off + 3])


class ThreeTitlesTree(unittest.TestCase):
    """The example disc: three titles, a duplicate playlist and a junk file."""

    @classmethod
    def setUpClass(cls):
        cls.tree = os.path.join(TMP, "three")
        cls.desc = load_description(os.path.join(BDGEN_DIR, "examples", "three_titles.json"))
        cls.info = build_tree(cls.desc, cls.tree)
        cls.relevant = libbluray_view(cls.tree)
        cls.all = libbluray_view(cls.tree, all_titles=True)

    def expected(self, playlist):
        return self.info["titles"]["%05d" % playlist]

    def test_duplicate_filter_keeps_three_titles(self):
        self.assertEqual(len(self.all), 4)
        self.assertEqual(len(self.relevant), 3)
        kept = sorted(t["playlist"] for t in self.relevant)
        # 00002 and 00004 are the same bytes: libbluray keeps whichever it reads first
        self.assertIn(kept, ([1, 2, 3], [1, 3, 4]))
        listing = run(["bd_list_titles", self.tree]).stdout
        self.assertEqual(len(re.findall(r"^index:", listing, re.M)), 3, listing)
        listing_all = run(["bd_list_titles", "-a", self.tree]).stdout
        self.assertEqual(len(re.findall(r"^index:", listing_all, re.M)), 4, listing_all)

    def test_durations_chapters_marks_and_items(self):
        for t in self.all:
            name = "%05d" % t["playlist"]
            exp = self.info["titles"][self.info["duplicates"].get(name, name)]
            with self.subTest(playlist=name):
                self.assertEqual(t["duration"], 2 * exp["duration_ticks"])
                self.assertEqual(t["chapters"], [2 * c for c in exp["chapters_ticks"]])
                self.assertEqual(t["marks"], [[m["type"], 2 * m["at_ticks"]] for m in exp["marks"]])
                self.assertEqual([(c["clip"], c["in"], c["out"]) for c in t["clips"]],
                                 [(i["clip"], 2 * i["in"], 2 * i["out"]) for i in exp["items"]])
                for c in t["clips"]:
                    self.assertGreater(c["packets"], 0, "clip %s: libbluray found no packets "
                                       "between IN and OUT (EP map)" % c["clip"])
        # the described lengths, not just self-consistency
        self.assertEqual(self.expected(1)["duration_ms"], 10000)
        self.assertEqual(self.expected(2)["duration_ms"], 5000)
        self.assertEqual(self.expected(3)["duration_ms"], 3000)
        self.assertEqual(self.expected(1)["chapters_ms"], [0, 3000, 6000, 8000])

    def test_bd_list_titles_durations_and_chapter_counts(self):
        listing = run(["bd_list_titles", "-l", self.tree]).stdout
        rows = re.findall(r"duration: (\d+):(\d+):(\d+) chapters:\s+(\d+).*playlist: (\d+)\.mpls",
                          listing)
        self.assertEqual(len(rows), 3, listing)
        for h, m, s, chapters, pl in rows:
            exp = self.info["titles"][self.info["duplicates"].get(pl, pl)]
            self.assertEqual(int(h) * 3600 + int(m) * 60 + int(s), exp["duration_ms"] // 1000, pl)
            self.assertEqual(int(chapters), len(exp["chapters_ticks"]), pl)
        self.assertIn("AUD: eng fra", listing)
        self.assertIn("PG : eng fra", listing)

    def test_streams_match_the_clips(self):
        for t in self.relevant:
            clip = self.info["clips"][t["clips"][0]["clip"]]
            with self.subTest(playlist=t["playlist"]):
                self.assertEqual([(v["coding"], v["pid"]) for v in t["video"]], [(0x1B, 0x1011)])
                self.assertEqual([(a["lang"], a["coding"], a["pid"]) for a in t["audio"]],
                                 [(a["lang"], 0x81, a["pid"]) for a in clip["audio"]])
                self.assertEqual([a["pid"] for a in clip["audio"]], [0x1100, 0x1101])
                self.assertEqual([(p["lang"], p["coding"], p["pid"]) for p in t["pg"]],
                                 [(s["lang"], 0x90, s["pid"]) for s in clip["subtitles"]])

    def test_disc_files_name_thumbnail_junk(self):
        out = run(["bd_info", self.tree]).stdout
        self.assertRegex(out, r"HDMV titles\s*: 3")
        self.assertRegex(out, r"First Play supported: yes")
        self.assertRegex(out, r"Disc name\s*: Velmora Demo Disc")
        self.assertRegex(out, r"velmora_416\.jpg\s+416x240")
        meta = os.path.join(self.tree, "BDMV", "META", "DL")
        with open(os.path.join(meta, "bdmt_eng.xml"), encoding="utf-8") as f:
            self.assertIn('<di:thumbnail href="velmora_416.jpg" size="416x240" />', f.read())
        probe = run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                     "-of", "csv=p=0", os.path.join(meta, "velmora_416.jpg")]).stdout.strip()
        self.assertEqual(probe, "mjpeg,416,240")
        pl = os.path.join(self.tree, "BDMV", "PLAYLIST")
        with open(os.path.join(pl, "00002.mpls"), "rb") as a, \
                open(os.path.join(pl, "00004.mpls"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertTrue(os.path.isfile(os.path.join(pl, "readme.txt")))

    def test_mplayer_plays_each_title_and_shows_its_clip(self):
        for t in self.relevant:
            clip = self.info["clips"][t["clips"][0]["clip"]]
            with self.subTest(title=t["index"]):
                rc, log, pixel = grab_frame(["br://%d" % t["index"], "-bluray-device", self.tree],
                                            os.path.join(TMP, "shots"))
                self.assertEqual(rc, 0, log)
                self.assertRegex(log, r"VIDEO[: ]")
                self.assertIsNotNone(pixel, log)
                for got, want in zip(pixel, hex_rgb(clip["color"])):
                    self.assertLess(abs(got - want), 16, "frame %r, clip %s colour %s"
                                    % (pixel, t["clips"][0]["clip"], clip["color"]))


    def test_mplayer_chapter_starts_in_the_right_clip(self):
        # Playlist 00001 is clip 1 (6 s) then clip 2; chapters at 0, 3, 6, 8 s.
        # The first picture after a chapter jump can be damaged (MPlayer decodes
        # some data it read before the jump), so look at the tenth.
        index = next(t["index"] for t in self.relevant if t["playlist"] == 1)
        for chapter, clip in ((2, "00001"), (3, "00002"), (4, "00002")):
            with self.subTest(chapter=chapter):
                rc, log, pixel = grab_frame(["br://%d" % index, "-chapter", str(chapter),
                                             "-bluray-device", self.tree],
                                            os.path.join(TMP, "shots"), frames=10)
                self.assertEqual(rc, 0, log)
                self.assertIsNotNone(pixel, log)
                want = hex_rgb(self.info["clips"][clip]["color"])
                self.assertTrue(all(abs(g - w) < 16 for g, w in zip(pixel, want)),
                                "chapter %d: frame %r, want clip %s %r"
                                % (chapter, pixel, clip, want))


class CodecsAndAnglesTree(unittest.TestCase):
    """E-AC3, LPCM and DTS audio, a multi-angle item and a link mark."""

    @classmethod
    def setUpClass(cls):
        cls.tree = os.path.join(TMP, "angles")
        streams = {"audio": [{"lang": "eng", "codec": "eac3"}, {"lang": "spa", "codec": "lpcm"},
                             {"lang": "deu", "codec": "dts"}],
                   "subtitles": [{"lang": "ita"}], "duration": 2, "resolution": "640x360",
                   "fps": 24}
        cls.info = build_tree({
            "clips": [dict(streams, id=5), dict(streams, id=6)],
            "titles": [{"playlist": 7, "items": [{"clip": 5, "angles": [6]}],
                        "chapters": [0, 1], "marks": [{"type": 2, "at": 1.5}]}],
        }, cls.tree)
        cls.view = libbluray_view(cls.tree)

    def test_libbluray_sees_codecs_angles_and_marks(self):
        self.assertEqual(len(self.view), 1)
        t = self.view[0]
        self.assertEqual(t["angles"], 2)
        self.assertEqual([c["clip"] for c in t["clips"]], ["00005"])  # angle 1 is the item's clip
        self.assertEqual([(a["lang"], a["coding"]) for a in t["audio"]],
                         [("eng", 0x84), ("spa", 0x80), ("deu", 0x82)])
        self.assertEqual([p["lang"] for p in t["pg"]], ["ita"])
        self.assertEqual(t["marks"], [[1, 0], [1, 90000], [2, 135000]])
        self.assertEqual(t["duration"], 180000)

    def test_mplayer_plays_the_second_angle(self):
        # Measured with MPlayer 1.5: the number after -bluray-angle goes to
        # libbluray as is, so 0 (and the default) is the first angle, 1 the second.
        for angle, clip in ((None, "00005"), (0, "00005"), (1, "00006")):
            with self.subTest(angle=angle):
                extra = [] if angle is None else ["-bluray-angle", str(angle)]
                rc, log, pixel = grab_frame(["br://1", "-bluray-device", self.tree] + extra,
                                            os.path.join(TMP, "shots"))
                self.assertEqual(rc, 0, log)
                self.assertIsNotNone(pixel, log)
                want = hex_rgb(self.info["clips"][clip]["color"])
                self.assertTrue(all(abs(g - w) < 16 for g, w in zip(pixel, want)),
                                "angle %s: frame %r, want clip %s %r" % (angle, pixel, clip, want))


class BulkTrees(unittest.TestCase):
    """Benchmark trees: many playlists, half of them byte-identical copies."""

    def build(self, media):
        tree = os.path.join(TMP, "bulk-" + media)
        info = build_tree({"clips": [{"id": 1, "duration": 4}, {"id": 2, "duration": 6}],
                           "bulk": {"count": 400, "duplicate_ratio": 0.5, "junk": 8,
                                    "clips": [1, 2]},
                           "media": media}, tree)
        return tree, info

    def test_libbluray_drops_exactly_the_copies(self):
        for media in ("clipinfo", "none"):
            with self.subTest(media=media):
                tree, info = self.build(media)
                bulk = info["bulk"]
                unique = [n for n, v in bulk.items() if "duration_ticks" in v]
                copies = [n for n, v in bulk.items() if "duplicate_of" in v]
                self.assertEqual((len(unique), len(copies)), (200, 200))
                # libbluray keeps whichever of a copy and its original it reads
                # first: every original must be there exactly once, either way.
                listed = ["%05d.mpls" % t["playlist"] for t in libbluray_view(tree)]
                originals = [bulk[n]["duplicate_of"] + ".mpls"
                             if "duplicate_of" in bulk[n] else n for n in listed]
                self.assertEqual(sorted(originals), sorted(unique))
                self.assertEqual(len(libbluray_view(tree, all_titles=True)), 400)
                clpi = os.listdir(os.path.join(tree, "BDMV", "CLIPINF"))
                self.assertEqual(sorted(clpi), [] if media == "none" else ["00001.clpi", "00002.clpi"])
                self.assertEqual(os.listdir(os.path.join(tree, "BDMV", "STREAM")), [])


class BadDescriptions(unittest.TestCase):
    def test_errors_name_the_fault(self):
        cases = [
            ({"clips": [{"id": 1, "audio": [{"lang": "eng", "codec": "aac"}]}]}, "aac"),
            ({"clips": [], "titles": [{"playlist": 1, "items": [{"clip": 9}]}]}, "clip 00009"),
            ({"titles": [], "duplicates": [{"playlist": 2, "of": 1}]}, "00001"),
            ({"clips": [{"id": 100000}]}, "100000"),
        ]
        for desc, needle in cases:
            with self.subTest(needle=needle):
                path = os.path.join(TMP, "bad.json")
                with open(path, "w") as f:
                    json.dump(desc, f)
                p = run([sys.executable, os.path.join(BDGEN_DIR, "bdgen.py"), path,
                         os.path.join(TMP, "bad"), "--no-clips"])
                self.assertEqual(p.returncode, 1, p.stdout)
                self.assertIn(needle, p.stdout)
        p = run([sys.executable, os.path.join(BDGEN_DIR, "bdgen.py"), "only-one-arg"])
        self.assertEqual(p.returncode, 2)


class DvdTree(unittest.TestCase):
    def test_mplayer_plays_the_dvd(self):
        tree = os.path.join(TMP, "dvd")
        build_dvd(tree, duration=3)
        self.assertTrue(os.path.isfile(os.path.join(tree, "VIDEO_TS", "VTS_01_1.VOB")))
        p = run(["mplayer", "-nolirc", "-noconfig", "all", "-vo", "null", "-ao", "null",
                 "-endpos", "1", "dvd://1", "-dvd-device", tree])
        self.assertEqual(p.returncode, 0, p.stdout)
        self.assertRegex(p.stdout, r"VIDEO:\s+MPEG2\s+720x576")


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)
