"""Byte layouts of the Blu-ray navigation files bdgen writes.

Everything here is pure: functions take plain values and return bytes, so the
writers can be reused for bulk trees without touching ffmpeg. All numbers are
big-endian; times are 45 kHz ticks unless named otherwise.
"""

import struct

# Coding types in stream tables and clip information.
VIDEO_H264 = 0x1B
AUDIO_CODING = {"lpcm": 0x80, "ac3": 0x81, "dts": 0x82, "eac3": 0x84}
PG_CODING = 0x90

VIDEO_PID = 0x1011
AUDIO_PID0 = 0x1100
PG_PID0 = 0x1200
PMT_PID = 0x0100


def video_format_code(height):
    # 1080p, 720p, 576p or 480p: small test pictures still need one of these.
    if height >= 1080:
        return 6
    if height >= 720:
        return 5
    if height >= 576:
        return 7
    return 3


def frame_rate_code(fps):
    table = [(23.976, 1), (24, 2), (25, 3), (29.97, 4), (30, 4), (50, 6), (59.94, 7), (60, 7)]
    return min(table, key=lambda e: abs(e[0] - float(fps)))[1]


class Stream:
    """One elementary stream as the stream tables see it."""

    def __init__(self, kind, pid, coding, lang="", fmt=0, rate=0):
        self.kind = kind  # "video", "audio" or "pg"
        self.pid = pid
        self.coding = coding
        self.lang = lang
        self.fmt = fmt
        self.rate = rate

    def attributes(self, for_clpi):
        if self.kind == "video":
            body = bytes([self.coding, (self.fmt << 4) | self.rate])
            if for_clpi:
                body += bytes([3 << 4])  # 16:9, no closed captions
        elif self.kind == "audio":
            body = bytes([self.coding, (self.fmt << 4) | self.rate]) + self.lang.encode("ascii")[:3]
        else:
            body = bytes([self.coding]) + self.lang.encode("ascii")[:3]
        size = 21 if for_clpi else 5
        body = body.ljust(size, b"\0")
        return bytes([len(body)]) + body


# ---------------------------------------------------------------- MPLS

def _stn(streams):
    video = [s for s in streams if s.kind == "video"]
    audio = [s for s in streams if s.kind == "audio"]
    pg = [s for s in streams if s.kind == "pg"]
    body = struct.pack(">H7B5x", 0, len(video), len(audio), len(pg), 0, 0, 0, 0)
    for s in video + audio + pg:
        entry = struct.pack(">BH", 1, s.pid).ljust(9, b"\0")
        body += bytes([len(entry)]) + entry + s.attributes(for_clpi=False)
    return struct.pack(">H", len(body)) + body


def play_item(clip, in_time, out_time, streams, angles=(), connection=1):
    """A PlayItem: clip is a five-digit name; angles are further clip names."""
    multi = 1 if angles else 0
    body = clip.encode("ascii") + b"M2TS"
    body += struct.pack(">HBII", (multi << 4) | connection, 0, in_time & 0xFFFFFFFF,
                        out_time & 0xFFFFFFFF)
    body += bytes(8)  # user operation mask: everything allowed
    body += struct.pack(">BBH", 0, 0, 0)  # random access, still mode, still time
    if multi:
        body += struct.pack(">BB", 1 + len(angles), 0)
        for a in angles:
            body += a.encode("ascii") + b"M2TS" + b"\0"
    body += _stn(streams)
    return struct.pack(">H", len(body)) + body


def mpls(items, marks, playback_type=1):
    """items: bytes from play_item(); marks: (type, item_ref, time) tuples."""
    app = struct.pack(">BBH", 0, playback_type, 0) + bytes(8) + struct.pack(">H", 0)
    app = struct.pack(">I", len(app)) + app
    list_pos = 40 + len(app)
    playlist = struct.pack(">HHH", 0, len(items), 0) + b"".join(items)
    playlist = struct.pack(">I", len(playlist)) + playlist
    mark_pos = list_pos + len(playlist)
    mark_body = struct.pack(">H", len(marks))
    for mtype, ref, t in marks:
        mark_body += struct.pack(">BBHIHI", 0, mtype, ref, t & 0xFFFFFFFF, 0xFFFF, 0)
    markblock = struct.pack(">I", len(mark_body)) + mark_body
    header = b"MPLS0200" + struct.pack(">III", list_pos, mark_pos, 0) + bytes(20)
    return header + app + playlist + markblock


# ---------------------------------------------------------------- CLPI

def _ep_map(pid, entries):
    """entries: (pts 90 kHz, source packet number) of each key frame, ascending.

    Coarse entries carry PTS bits 32..19 and the full packet number; fine
    entries PTS bits 19..9 and the low 17 bits of the packet number. A new
    coarse entry starts whenever the bits a fine entry cannot hold change.
    """
    coarse, fine = [], []
    for i, (pts, spn) in enumerate(entries):
        cpts = (pts >> 19) & 0x3FFF
        if not coarse or coarse[-1][1] != cpts or (coarse[-1][2] >> 17) != (spn >> 17):
            coarse.append((i, cpts, spn))
        fine.append(((pts >> 9) & 0x7FF, spn & 0x1FFFF))
    coarse_bytes = b"".join(struct.pack(">II", (ref << 14) | cpts, spn) for ref, cpts, spn in coarse)
    # angle-change point set, I-picture end offset 1
    fine_bytes = b"".join(struct.pack(">I", (1 << 31) | (1 << 28) | (p << 17) | s) for p, s in fine)
    stream_block = struct.pack(">I", 4 + len(coarse_bytes)) + coarse_bytes + fine_bytes
    head = struct.pack(">BB", 0, 1)
    start = len(head) + 12
    # pid, 10 reserved + 4 stream type (1 = video) + 16 coarse count + 18 fine count, address
    bits = (1 << 34) | (len(coarse) << 18) | len(fine)  # 4+16+18 = 38 bits after 10 reserved
    head += struct.pack(">H", pid) + bits.to_bytes(6, "big") + struct.pack(">I", start)
    return head + stream_block


def clpi(streams, packets, first_pts45, end_pts45, ep_entries, pcr_pid=VIDEO_PID,
         rate=6000000):
    """Clip information for one clip with one program and one EP map."""
    info = struct.pack(">HBB", 0, 1, 1)  # reserved, stream type 1, application type 1 (movie)
    info += struct.pack(">III", 0, rate, packets)
    info += bytes(128)
    tsinfo = b"\x80HDMV".ljust(30, b"\0")
    info += struct.pack(">H", len(tsinfo)) + tsinfo
    clipinfo = struct.pack(">I", len(info)) + info

    seq = struct.pack(">BB", 0, 1) + struct.pack(">IBB", 0, 1, 0)
    seq += struct.pack(">HIII", pcr_pid, 0, first_pts45 & 0xFFFFFFFF, end_pts45 & 0xFFFFFFFF)
    seqinfo = struct.pack(">I", len(seq)) + seq

    prog = struct.pack(">BB", 0, 1) + struct.pack(">IHBB", 0, PMT_PID, len(streams), 0)
    for s in streams:
        prog += struct.pack(">H", s.pid) + s.attributes(for_clpi=True)
    proginfo = struct.pack(">I", len(prog)) + prog

    video_pid = next((s.pid for s in streams if s.kind == "video"), VIDEO_PID)
    cpi_body = struct.pack(">H", 1) + _ep_map(video_pid, ep_entries)  # CPI type 1: EP map
    cpi = struct.pack(">I", len(cpi_body)) + cpi_body

    clipmark = struct.pack(">I", 0)

    seq_pos = 40 + len(clipinfo)
    prog_pos = seq_pos + len(seqinfo)
    cpi_pos = prog_pos + len(proginfo)
    mark_pos = cpi_pos + len(cpi)
    header = b"HDMV0200" + struct.pack(">IIIII", seq_pos, prog_pos, cpi_pos, mark_pos, 0)
    header = header.ljust(40, b"\0")
    return header + clipinfo + seqinfo + proginfo + cpi + clipmark


# ---------------------------------------------------------------- index / MovieObject

def index_bdmv(title_count):
    """First play, top menu and each title run HDMV movie object i (title i+1)."""
    app = bytes([0, 0]) + bytes(32)
    appinfo = struct.pack(">I", len(app)) + app

    def hdmv(obj_id):
        # object type 1 (HDMV) in the top two bits, playback type 0 (movie)
        return struct.pack(">IHHI", 1 << 30, 0, obj_id, 0)

    body = hdmv(0) + hdmv(0) + struct.pack(">H", title_count)
    for i in range(title_count):
        body += struct.pack(">I", 1 << 30) + struct.pack(">HHI", 0, i, 0)
    indexes = struct.pack(">I", len(body)) + body
    index_pos = 40 + len(appinfo)
    header = (b"INDX0200" + struct.pack(">II", index_pos, 0)).ljust(40, b"\0")
    return header + appinfo + indexes


def movie_object_bdmv(playlists):
    """One movie object per playlist: PlayPL(n)."""
    objs = b""
    for n in playlists:
        # op_cnt 1, group 0 (branch), sub-group 2 (play); immediate operand; PLAY_PL
        insn = bytes([(1 << 5) | 2, 0x80, 0x00, 0x00]) + struct.pack(">II", n, 0)
        objs += struct.pack(">HH", 0, 1) + insn
    data = struct.pack(">IH", 0, len(playlists)) + objs
    header = (b"MOBJ0200" + struct.pack(">I", 0)).ljust(40, b"\0")
    return header + struct.pack(">I", len(data)) + data


# ---------------------------------------------------------------- metadata

def _xml_escape(s):
    return (s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def bdmt_xml(name, language="eng", thumb_href=None, thumb_size=None, order="href-size"):
    thumb = ""
    if thumb_href is not None:
        href = 'href="%s"' % _xml_escape(thumb_href)
        size = 'size="%s"' % _xml_escape(thumb_size) if thumb_size else ""
        attrs = [href, size] if order != "size-href" else [size, href]
        thumb = "      <di:thumbnail %s />\n" % " ".join(a for a in attrs if a)
    return ('<?xml version="1.0" encoding="utf-8" ?>\n'
            '<disclib xmlns="urn:BDA:bdmv;disclib" '
            'xmlns:di="urn:BDA:bdmv;discinfo" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
            '  <di:discinfo>\n'
            '    <di:date>2026-01-01</di:date>\n'
            '    <di:creator>bdgen</di:creator>\n'
            '    <di:title>\n'
            '      <di:name>%s</di:name>\n'
            '    </di:title>\n'
            '    <di:description>\n'
            '%s'
            '    </di:description>\n'
            '    <di:language>%s</di:language>\n'
            '  </di:discinfo>\n'
            '</disclib>\n') % (_xml_escape(name), thumb, _xml_escape(language))
