#!/usr/bin/env python3
"""libbluray's own view of a Blu-ray tree, as JSON (through ctypes).

    bdview.py TREE [--all]

Prints {"titles": [...]} in libbluray's title order (TITLES_RELEVANT, or
TITLES_ALL with --all): for each title its 1-based "index", "playlist"
number, "duration" (90 kHz), "angles", "chapters" (start, 90 kHz),
"marks" ([type, start]), "clips" (clip id, in, out) and the first clip's
"audio", "pg" and "video" streams (coding type, language, pid).

libbluray crashes or hangs on some damaged trees: run this in a child process
with a time limit, never inside a program that must survive.
"""

import ctypes
import ctypes.util
import json
import sys

u8, u16, u32, u64 = ctypes.c_uint8, ctypes.c_uint16, ctypes.c_uint32, ctypes.c_uint64


class StreamInfo(ctypes.Structure):
    _fields_ = [("coding_type", u8), ("format", u8), ("rate", u8), ("char_code", u8),
                ("lang", ctypes.c_char * 4), ("pid", u16), ("aspect", u8), ("subpath_id", u8)]


class ClipInfo(ctypes.Structure):
    _fields_ = [("pkt_count", u32), ("still_mode", u8), ("still_time", u16),
                ("video_stream_count", u8), ("audio_stream_count", u8),
                ("pg_stream_count", u8), ("ig_stream_count", u8),
                ("sec_audio_stream_count", u8), ("sec_video_stream_count", u8),
                ("video_streams", ctypes.POINTER(StreamInfo)),
                ("audio_streams", ctypes.POINTER(StreamInfo)),
                ("pg_streams", ctypes.POINTER(StreamInfo)),
                ("ig_streams", ctypes.POINTER(StreamInfo)),
                ("sec_audio_streams", ctypes.POINTER(StreamInfo)),
                ("sec_video_streams", ctypes.POINTER(StreamInfo)),
                ("start_time", u64), ("in_time", u64), ("out_time", u64),
                ("clip_id", ctypes.c_char * 6)]


class Chapter(ctypes.Structure):
    _fields_ = [("idx", u32), ("start", u64), ("duration", u64), ("offset", u64),
                ("clip_ref", ctypes.c_uint)]


class Mark(ctypes.Structure):
    _fields_ = [("idx", u32), ("type", ctypes.c_int), ("start", u64), ("duration", u64),
                ("offset", u64), ("clip_ref", ctypes.c_uint)]


class TitleInfo(ctypes.Structure):
    _fields_ = [("idx", u32), ("playlist", u32), ("duration", u64), ("clip_count", u32),
                ("angle_count", u8), ("chapter_count", u32), ("mark_count", u32),
                ("clips", ctypes.POINTER(ClipInfo)), ("chapters", ctypes.POINTER(Chapter)),
                ("marks", ctypes.POINTER(Mark)), ("mvc_base_view_r_flag", u8)]


def _lib():
    name = ctypes.util.find_library("bluray") or "libbluray.so.2"
    lib = ctypes.CDLL(name)
    lib.bd_open.restype = ctypes.c_void_p
    lib.bd_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    lib.bd_close.argtypes = [ctypes.c_void_p]
    lib.bd_get_titles.restype = u32
    lib.bd_get_titles.argtypes = [ctypes.c_void_p, u8, u32]
    lib.bd_get_title_info.restype = ctypes.POINTER(TitleInfo)
    lib.bd_get_title_info.argtypes = [ctypes.c_void_p, u32, ctypes.c_uint]
    lib.bd_free_title_info.argtypes = [ctypes.POINTER(TitleInfo)]
    return lib


def _streams(ptr, count):
    return [{"coding": ptr[i].coding_type, "lang": ptr[i].lang.decode("ascii", "replace"),
             "pid": ptr[i].pid} for i in range(count)]


def view(tree, all_titles=False):
    lib = _lib()
    bd = lib.bd_open(tree.encode(), None)
    if not bd:
        return None
    try:
        count = lib.bd_get_titles(bd, 0 if all_titles else 3, 0)
        titles = []
        for i in range(count):
            p = lib.bd_get_title_info(bd, i, 0)
            if not p:
                titles.append(None)
                continue
            t = p.contents
            first = t.clips[0] if t.clip_count else None
            titles.append({
                "index": i + 1,
                "playlist": t.playlist,
                "duration": t.duration,
                "angles": t.angle_count,
                "chapters": [t.chapters[k].start for k in range(t.chapter_count)],
                "marks": [[t.marks[k].type, t.marks[k].start] for k in range(t.mark_count)],
                "clips": [{"clip": t.clips[k].clip_id.decode(), "in": t.clips[k].in_time,
                           "out": t.clips[k].out_time, "packets": t.clips[k].pkt_count}
                          for k in range(t.clip_count)],
                "video": _streams(first.video_streams, first.video_stream_count) if first else [],
                "audio": _streams(first.audio_streams, first.audio_stream_count) if first else [],
                "pg": _streams(first.pg_streams, first.pg_stream_count) if first else [],
            })
            lib.bd_free_title_info(p)
        return {"titles": titles}
    finally:
        lib.bd_close(bd)


def main(argv):
    args = [a for a in argv[1:] if a != "--all"]
    if len(args) != 1:
        print("usage: bdview.py TREE [--all]", file=sys.stderr)
        return 2
    result = view(args[0], "--all" in argv)
    if result is None:
        print("bdview: libbluray cannot open %s" % args[0], file=sys.stderr)
        return 1
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
