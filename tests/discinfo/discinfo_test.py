#!/usr/bin/env python3
"""velmora-discinfo on generated trees, against what the generator wrote and
against libbluray's own title list (bd_list_titles).

    discinfo_test.py VELMORA_DISCINFO

Trees come from tools/bdgen. The expected titles are worked out here from the
generator's record of each playlist (items in 45 kHz ticks, marks, the clips'
streams) and the file bytes (duplicates by SHA-512), independently of the
program's reader.
"""

import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "bdgen"))

from bdgen import build_tree  # noqa: E402

DISCINFO = None  # set from the command line
TMP = None
# The engine helper's time limit inside velmora-discinfo, plus start-up slack.
ENGINE_LIMIT_S = 10
SLACK_S = 5

LANGUAGES = {"eng": "English", "msa": "Malay", "zho": "Chinese", "spa": "Spanish",
             "fra": "French", "hin": "Hindi", "jpn": "Japanese", "kor": "Korean",
             "tha": "Thai", "por": "Portugal"}
CODEC_SUFFIX = {0x80: " LPCM", 0x81: " AC3", 0x82: " DTS", 0x83: " TRUEHD", 0x84: " EAC3",
                0x85: " DTS HD", 0x86: " DTS HD XLL", 0xA1: " EAC3", 0xA2: ""}


def language_name(code):
    return LANGUAGES.get(code, code.upper())


def time_text(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


# libbluray's own log switched fully on and pointed at stdout: the helper that
# asks libbluray must keep it off the list it prints.
DISCINFO_ENV = dict(os.environ, BD_DEBUG_MASK="0xFFFFFFFF", BD_DEBUG_FILE="/dev/stdout")


def start_discinfo(folder):
    return subprocess.Popen([DISCINFO, folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=DISCINFO_ENV)


def wait_all(procs, timeout):
    """Waits for children running side by side; {key: seconds from start to
    exit}, None for one killed at the timeout."""
    started = time.monotonic()
    ended = {}
    while len(ended) < len(procs):
        for key, proc in procs.items():
            if key not in ended and proc.poll() is not None:
                ended[key] = time.monotonic() - started
        if time.monotonic() - started > timeout:
            for key, proc in procs.items():
                if key not in ended:
                    proc.kill()
                    ended[key] = None
        time.sleep(0.02)
    return ended


def finish(proc, started, timeout):
    """(exit code, stdout, seconds taken); kills a child past its time."""
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, _ = proc.communicate()
        return None, out, time.monotonic() - started
    return proc.returncode, out, time.monotonic() - started


def start_list_titles(folder):
    return subprocess.Popen(["bd_list_titles", folder], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def list_titles_order(proc, started):
    """libbluray's title order as playlist names, or None when it crashed,
    hung or failed."""
    code, out, _ = finish(proc, started, ENGINE_LIMIT_S + SLACK_S)
    if code != 0:
        return None
    order = []
    for line in out.splitlines():
        m = re.match(r"index:\s*(\d+) .*\(playlist: (\d{5})\.mpls\)", line)
        if m:
            if int(m.group(1)) != len(order) + 1:
                raise AssertionError("bd_list_titles skipped an index: " + line)
            order.append(m.group(2))
    return order or None


def expected_disc(tree, info):
    """The titles as the player should see them: {playlist path: title}.

    Files are taken in upper-cased name order; a file the generator wrote as a
    playlist counts (unless its 2nd and 3rd items share a clip, which the
    reader drops); a byte-identical later copy takes a number but no title.
    """
    folder = os.path.join(tree, "BDMV", "PLAYLIST")
    records = dict(info["titles"])
    copies = dict(info.get("duplicates", {}))
    for name, rec in info.get("bulk", {}).items():
        stem = name[:-len(".mpls")]
        if "duplicate_of" in rec:
            copies[stem] = rec["duplicate_of"]
        elif "items" in rec:
            records[stem] = rec
    titles = {}
    seen = {}  # digest -> the kept playlist's path
    counter = 1
    for entry in sorted(os.listdir(folder), key=str.upper):
        path = os.path.join(folder, entry)
        stem, ext = os.path.splitext(entry)
        if entry.startswith(".") or not os.path.isfile(path) or ext != ".mpls":
            continue
        rec = records.get(stem) or records.get(copies.get(stem))
        if rec is None:
            continue  # junk: no number
        items = rec["items"]
        if len(items) >= 3 and items[1]["clip"] == items[2]["clip"]:
            continue
        with open(path, "rb") as f:
            digest = hashlib.sha512(f.read()).hexdigest()
        if digest in seen:
            titles[seen[digest]]["_copies"].append(stem)
            counter += 1
            continue
        seen[digest] = path
        titles[path] = expected_title(path, counter, rec, info["clips"])
        titles[path]["_copies"] = []
        counter += 1
    return titles


def expected_title(path, number, rec, clips):
    items = []
    offset = 0
    for it in rec["items"]:
        duration = it["out"] // 45 - it["in"] // 45
        items.append({"clip": it["clip"] + ".M2TS", "inMs": it["in"] // 45,
                      "offsetMs": offset, "durationMs": duration})
        offset += duration
    chapters = []
    for mark in rec["marks"]:
        if mark["type"] == 1 and mark["item"] < len(items):
            item = items[mark["item"]]
            chapters.append((item["offsetMs"] + mark["ticks"] // 45 - item["inMs"]) & 0xFFFFFFFF)
    last_clip = clips[rec["items"][-1]["clip"]]
    return {
        "playlist": path,
        "number": number,
        "duration": time_text(sum(i["durationMs"] // 1000 for i in items)),
        "playItems": items,
        "chapters": chapters,
        "audio": [{"pid": a["pid"], "name": language_name(a["lang"]) + CODEC_SUFFIX[a["coding"]]}
                  for a in last_clip["audio"]],
        "subtitles": [{"pid": s["pid"], "name": language_name(s["lang"])}
                      for s in last_clip["subtitles"]],
    }


def make_tree(name, desc, media=None):
    tree = os.path.join(TMP, name)
    info = build_tree(desc, tree, media=media)
    return tree, info


# Four clips with different streams; titles with several items, a mark that is
# no chapter, a chapter on a later item; non-playlist files between the
# playlists; a copy that sorts before its original and one that sorts after.
MAIN_DISC = {
    "name": "Velmora Discinfo Disc",
    "thumbnail": {"href": "disc_416.jpg", "size": "416x240"},
    "clips": [
        {"id": 1, "duration": 6, "audio": [{"lang": "eng", "codec": "ac3"}, {"lang": "jpn", "codec": "dts"}],
         "subtitles": [{"lang": "eng"}, {"lang": "deu"}]},
        {"id": 2, "duration": 4, "audio": [{"lang": "fra", "codec": "eac3"}]},
        {"id": 3, "duration": 5, "audio": [{"lang": "deu", "codec": "lpcm"}],
         "subtitles": [{"lang": "spa"}, {"lang": "kor"}]},
        {"id": 4, "duration": 2, "audio": []},
    ],
    "titles": [
        {"playlist": 1, "items": [{"clip": 1}, {"clip": 2, "in": 1, "out": 4}],
         "chapters": [0, 3, 7], "marks": [{"type": 2, "at": 5}]},
        {"playlist": 3, "items": [{"clip": 4}]},
        {"playlist": 5, "items": [{"clip": 3, "in": 0.5}], "chapters": [0, 2.5]},
        {"playlist": 10, "items": [{"clip": 1, "in": 2, "out": 5}, {"clip": 3}, {"clip": 2}],
         "chapters": [0, 3, 8, 11.5]},
    ],
    "duplicates": [{"playlist": 0, "of": 5}, {"playlist": 11, "of": 1}],
    "junk": [{"name": "00002.mpls", "text": "not a playlist\n"},
             {"name": "00004.mpls", "hex": "4d504c53"},
             {"name": "readme.txt", "text": "playlists live here\n"}],
}

HOSTILE_BASE = {
    "name": "Hostile",
    "clips": [{"id": 1, "duration": 6}, {"id": 2, "duration": 4}],
    "titles": [{"playlist": 1, "items": [{"clip": 1}, {"clip": 2}], "chapters": [0, 3]},
               {"playlist": 2, "items": [{"clip": 2}]}],
}


def patched(data, offset, value):
    b = bytearray(data)
    struct.pack_into(">I", b, offset, value)
    return bytes(b)


def hostile_variants(good):
    """name -> how to spoil a copy of the base tree. Each spoils one tree, so
    that libbluray failing on one thing does not hide another."""
    def write(tree, name, data):
        with open(os.path.join(tree, "BDMV", "PLAYLIST", name), "wb") as f:
            f.write(data)

    def fifo_meta(tree):
        meta = os.path.join(tree, "BDMV", "META", "DL", "bdmt_eng.xml")
        os.remove(meta)
        os.mkfifo(meta)

    return {
        "truncated": lambda t: write(t, "00008.mpls", good[:len(good) * 2 // 3]),
        "cut at the header": lambda t: write(t, "00008.mpls", good[:16]),
        "fifo playlist": lambda t: os.mkfifo(os.path.join(t, "BDMV", "PLAYLIST", "00009.mpls")),
        "fifo metadata": fifo_meta,
        "play list address wraps": lambda t: write(t, "00007.mpls", patched(good, 8, 0xFFFFFFF8)),
        "mark address wraps": lambda t: write(t, "00007.mpls", patched(good, 12, 0xFFFFFFF8)),
        "mark address past the end": lambda t: write(t, "00006.mpls", patched(good, 12, len(good) + 100)),
        "play list address past the end": lambda t: write(t, "00006.mpls", patched(good, 8, len(good) + 100)),
    }


class DiscInfoTest(unittest.TestCase):

    def run_discinfo(self, folder):
        started = time.monotonic()
        code, out, _ = finish(start_discinfo(folder), started, 60)
        self.assertEqual(code, 0, "velmora-discinfo %s" % folder)
        return json.loads(out)

    def check_titles(self, disc, tree, info, engine_order):
        expected = expected_disc(tree, info)
        self.assertEqual(disc["kind"], "bluray")
        self.assertEqual(disc["folder"], tree)
        titles = disc["titles"]
        self.assertEqual(sorted(t["playlist"] for t in titles), sorted(expected))
        # Longest first (equal running times in any order), the first is the main title.
        durations = [t["duration"] for t in titles]
        self.assertEqual(durations, sorted(durations, reverse=True))
        self.assertEqual(disc["mainPlaylist"], titles[0]["playlist"])
        for t in titles:
            want = dict(expected[t["playlist"]])
            # libbluray may keep a later byte-identical copy instead of the
            # file the player keeps; the engine plays the title under that one.
            stems = [os.path.basename(t["playlist"])[:5]] + want.pop("_copies")
            listed = [s for s in stems if engine_order and s in engine_order]
            want["engineNumber"] = engine_order.index(listed[0]) + 1 if listed else None
            self.assertEqual(t, want, t["playlist"])
        return expected

    def test_main_disc(self):
        tree, info = make_tree("main", MAIN_DISC)
        order = list_titles_order(start_list_titles(tree), time.monotonic())
        self.assertIsNotNone(order, "bd_list_titles failed on the main disc")
        disc = self.run_discinfo(tree)
        expected = self.check_titles(disc, tree, info, order)
        self.assertEqual(disc["name"], "Velmora Discinfo Disc")
        self.assertEqual(disc["thumbnail"], os.path.join(tree, "BDMV", "META", "DL", "disc_416.jpg"))
        self.assertTrue(os.path.isfile(disc["thumbnail"]))

        # The tree's own facts, spelled out once: junk takes no number, the
        # copy that sorts first is kept, later copies use up a number.
        pl = os.path.join(tree, "BDMV", "PLAYLIST")
        numbers = {os.path.basename(p): t["number"] for p, t in expected.items()}
        self.assertEqual(numbers, {"00000.mpls": 1, "00001.mpls": 2, "00003.mpls": 3, "00010.mpls": 5})
        main = disc["titles"][0]
        self.assertEqual((main["playlist"], main["duration"]), (os.path.join(pl, "00010.mpls"), "00:00:12"))

    def test_many_playlists(self):
        desc = {"clips": [{"id": 1, "duration": 6}, {"id": 2, "duration": 4}, {"id": 3, "duration": 5}],
                "bulk": {"count": 300, "first": 1, "duplicate_ratio": 0.5, "junk": 12, "clips": [1, 2, 3]}}
        tree, info = make_tree("many", desc, media="clipinfo")
        order = list_titles_order(start_list_titles(tree), time.monotonic())
        self.assertIsNotNone(order, "bd_list_titles failed on the bulk tree")
        disc = self.run_discinfo(tree)
        self.check_titles(disc, tree, info, order)
        self.assertEqual(len(disc["titles"]), 150)

    def test_hostile_trees(self):
        """Whatever libbluray does with a spoilt tree, discinfo answers within
        the helper's time limit, lists the sound titles with their numbers,
        and gives engine numbers only when libbluray could list the tree."""
        base, base_info = make_tree("hostile-base", HOSTILE_BASE, media="clipinfo")
        with open(os.path.join(base, "BDMV", "PLAYLIST", "00001.mpls"), "rb") as f:
            good = f.read()
        trees = {}
        for name, spoil in hostile_variants(good).items():
            tree = os.path.join(TMP, "hostile-" + name.replace(" ", "-"))
            shutil.copytree(base, tree, symlinks=True)
            spoil(tree)
            trees[name] = tree
        # Side by side, so the hanging ones cost one time limit in all.
        discinfo = {name: start_discinfo(tree) for name, tree in trees.items()}
        list_titles = {name: start_list_titles(tree) for name, tree in trees.items()}
        took = wait_all(discinfo, ENGINE_LIMIT_S + 3 * SLACK_S)
        wait_all(list_titles, 2)  # they ran as long: one that still hangs is killed, no order
        libbluray_failed = []
        for name, tree in trees.items():
            with self.subTest(name):
                code, out, _ = finish(discinfo[name], time.monotonic(), 1)
                order = list_titles_order(list_titles[name], time.monotonic())
                self.assertIsNotNone(took[name], "velmora-discinfo hangs")
                self.assertLess(took[name], ENGINE_LIMIT_S + SLACK_S)
                self.assertEqual(code, 0)
                disc = json.loads(out)
                self.check_titles(disc, tree, base_info, order)
                self.assertEqual(disc["name"], "" if name == "fifo metadata" else "Hostile")
                if order is None:
                    libbluray_failed.append(name)
                    self.assertTrue(all(t["engineNumber"] is None for t in disc["titles"]))
        # The measured failures of libbluray 1.3.4 that make the child
        # necessary; shown so a run on another version says what it saw.
        print("libbluray failed on: %s" % ", ".join(libbluray_failed), file=sys.stderr)
        self.assertIn("fifo playlist", libbluray_failed)

    def test_other_folders(self):
        plain = os.path.join(TMP, "plain")
        os.makedirs(os.path.join(plain, "videos"))
        dvd = os.path.join(TMP, "dvd")
        os.makedirs(os.path.join(dvd, "VIDEO_TS"))
        no_stream = os.path.join(TMP, "bdmv-without-stream")
        os.makedirs(os.path.join(no_stream, "BDMV", "PLAYLIST"))
        no_playlist = os.path.join(TMP, "bdmv-without-playlist")
        os.makedirs(os.path.join(no_playlist, "BDMV", "STREAM"))
        for folder, kind in ((plain, "none"), (dvd, "dvd"), (no_stream, "none"), (no_playlist, "bluray")):
            with self.subTest(folder):
                disc = self.run_discinfo(folder)
                self.assertEqual(disc, {"kind": kind, "folder": folder, "name": "", "thumbnail": "",
                                        "mainPlaylist": "", "titles": []})
        # A relative path is reported as the full path of the folder.
        p = subprocess.run([DISCINFO, "dvd"], cwd=TMP, stdout=subprocess.PIPE, timeout=60)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(json.loads(p.stdout)["folder"], dvd)

    def test_usage(self):
        for args, code in (([], 2), ([TMP, TMP], 2), ([os.path.join(TMP, "missing")], 1)):
            with self.subTest(args=args):
                p = subprocess.run([DISCINFO] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   timeout=60)
                self.assertEqual(p.returncode, code)
                self.assertEqual(p.stdout, b"")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: discinfo_test.py VELMORA_DISCINFO [unittest options]")
    DISCINFO = os.path.abspath(sys.argv.pop(1))
    TMP = tempfile.mkdtemp(prefix="discinfo-test-")
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)
