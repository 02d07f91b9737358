"""HDMV presentation graphics (.sup) writer.

ffmpeg can carry PG subtitles but not encode them, so bdgen draws the text
with ffmpeg's drawtext into grey frames, turns each frame into a palette
bitmap and writes the display sets itself.
"""

import struct
import subprocess

# palette: 0 transparent, 1 opaque white, 2 half-transparent grey (edges)
_PALETTE = [(0, 16, 128, 128, 0), (1, 235, 128, 128, 255), (2, 140, 128, 128, 180)]


def _segment(kind, pts, payload):
    return b"PG" + struct.pack(">IIBH", pts & 0xFFFFFFFF, 0, kind, len(payload)) + payload


def _rle(pixels, width, height):
    out = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        i = 0
        while i < width:
            c = row[i]
            j = i
            while j < width and row[j] == c and j - i < 16383:
                j += 1
            n = j - i
            if c == 0:
                out += bytes([0, n]) if n < 64 else bytes([0, 0x40 | (n >> 8), n & 0xFF])
            elif n < 3:
                out += bytes([c]) * n
            elif n < 64:
                out += bytes([0, 0x80 | n, c])
            else:
                out += bytes([0, 0xC0 | (n >> 8), n & 0xFF, c])
            i = j
        out += b"\0\0"  # end of line
    return bytes(out)


def _display_set(pts, number, video_w, video_h, x, y, w, h, bitmap):
    pcs = struct.pack(">HHBHBBBB", video_w, video_h, 0x10, number, 0x80, 0, 0, 1)
    pcs += struct.pack(">HBBHH", 0, 0, 0, x, y)
    wds = struct.pack(">BBHHHH", 1, 0, x, y, w, h)
    pds = struct.pack(">BB", 0, 0) + b"".join(struct.pack(">5B", *e) for e in _PALETTE)
    rle = _rle(bitmap, w, h)
    ods = struct.pack(">HBB", 0, 0, 0xC0) + (len(rle) + 4).to_bytes(3, "big")
    ods += struct.pack(">HH", w, h) + rle
    return (_segment(0x16, pts, pcs) + _segment(0x17, pts, wds) + _segment(0x14, pts, pds)
            + _segment(0x15, pts, ods) + _segment(0x80, pts, b""))


def _clear_set(pts, number, video_w, video_h, x, y, w, h):
    pcs = struct.pack(">HHBHBBBB", video_w, video_h, 0x10, number, 0x00, 0, 0, 0)
    wds = struct.pack(">BBHHHH", 1, 0, x, y, w, h)
    return _segment(0x16, pts, pcs) + _segment(0x17, pts, wds) + _segment(0x80, pts, b"")


def render_lines(ffmpeg, font, template, count, width, height):
    """count grey frames of width x height; template may use %{eif\\:n\\:d}."""
    text = template.replace(":", "\\:") if "%{" not in template else template
    vf = ("drawtext=fontfile='%s':text='%s':fontcolor=white:fontsize=%d:"
          "x=(w-tw)/2:y=(h-th)/2" % (font, text, max(10, height * 3 // 4)))
    cmd = [ffmpeg, "-v", "error", "-f", "lavfi",
           "-i", "color=c=black:s=%dx%d:r=1:d=%d" % (width, height, count),
           "-vf", vf, "-frames:v", str(count), "-f", "rawvideo", "-pix_fmt", "gray", "-"]
    raw = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    size = width * height
    frames = []
    for k in range(count):
        grey = raw[k * size:(k + 1) * size]
        frames.append(bytes(1 if v >= 150 else 2 if v >= 60 else 0 for v in grey))
    return frames


def write_sup(path, ffmpeg, font, label, duration_s, video_w, video_h):
    """One subtitle a second, shown for 0.8 s: "<label> <n>". The first one
    starts at 0 so ffmpeg keeps the stream aligned with the video."""
    count = max(1, int(duration_s))
    w = min(video_w - 16, 240) & ~1
    h = 28 if video_h >= 120 else 16
    x = (video_w - w) // 2
    y = video_h - h - 8
    bitmaps = render_lines(ffmpeg, font, label + " %{eif\\:n\\:d}", count, w, h)
    data = b""
    number = 0
    for k, bmp in enumerate(bitmaps):
        data += _display_set(k * 90000, number, video_w, video_h, x, y, w, h, bmp)
        number += 1
        data += _clear_set(k * 90000 + 72000, number, video_w, video_h, x, y, w, h)
        number += 1
    with open(path, "wb") as f:
        f.write(data)
    return count
