"""Reads back what ffmpeg wrote into an M2TS clip: the programme's streams,
the PCR PID, the first and last picture times and the key frames (the EP map
of the clip information points at them)."""

import os


class ClipScan:
    def __init__(self):
        self.packets = 0
        self.pcr_pid = None
        self.pmt_streams = []  # (stream_type, pid) in PMT order
        self.key_frames = []  # (pts 90 kHz, source packet number)
        self.first_video_pts = None
        self.last_video_pts = None


def _pes_pts(payload):
    if len(payload) < 14 or payload[0:3] != b"\0\0\1":
        return None
    if not payload[7] & 0x80:
        return None
    p = payload[9:14]
    return (((p[0] >> 1) & 0x07) << 30) | (p[1] << 22) | ((p[2] >> 1) << 15) | (p[3] << 7) | (p[4] >> 1)


def _pid(data, spn):
    return ((data[spn * 192 + 5] & 0x1F) << 8) | data[spn * 192 + 6]


def scan(path, video_pid=0x1011, pmt_pid=0x0100):
    size = os.path.getsize(path)
    if size % 192:
        raise ValueError("%s: %d bytes is not a whole number of 192-byte packets" % (path, size))
    result = ClipScan()
    result.packets = size // 192
    with open(path, "rb") as f:
        data = f.read()
    for spn in range(result.packets):
        pkt = data[spn * 192 + 4:(spn + 1) * 192]
        if pkt[0] != 0x47:
            raise ValueError("%s: lost sync at packet %d" % (path, spn))
        pid = ((pkt[1] & 0x1F) << 8) | pkt[2]
        pusi = pkt[1] & 0x40
        afc = (pkt[3] >> 4) & 3
        pos = 4
        rai = False
        if afc & 2:
            af_len = pkt[4]
            if af_len:
                rai = bool(pkt[5] & 0x40)
            pos = 5 + af_len
        if not afc & 1 or pos >= 188:
            continue
        payload = pkt[pos:]
        if pid == pmt_pid and pusi and not result.pmt_streams:
            sec = payload[1 + payload[0]:]
            section_len = ((sec[1] & 0x0F) << 8) | sec[2]
            result.pcr_pid = ((sec[8] & 0x1F) << 8) | sec[9]
            info_len = ((sec[10] & 0x0F) << 8) | sec[11]
            i = 12 + info_len
            end = 3 + section_len - 4
            while i + 5 <= end:
                es_pid = ((sec[i + 1] & 0x1F) << 8) | sec[i + 2]
                result.pmt_streams.append((sec[i], es_pid))
                i += 5 + (((sec[i + 3] & 0x0F) << 8) | sec[i + 4])
        elif pid == video_pid and pusi:
            pts = _pes_pts(payload)
            if pts is None:
                continue
            if result.first_video_pts is None or pts < result.first_video_pts:
                result.first_video_pts = pts
            if result.last_video_pts is None or pts > result.last_video_pts:
                result.last_video_pts = pts
            if rai:
                # Point the entry at the tables just before the key frame, so
                # a reader starting there learns the programme first (and the
                # first entry is packet 0).
                start = spn
                while start > 0 and _pid(data, start - 1) in (0x0000, 0x0011, pmt_pid):
                    start -= 1
                result.key_frames.append((pts, start))
    return result
