#!/usr/bin/env python3
"""Draws the program's icon and writes it as a Windows .ico file.

A slate-blue rounded square with a white "K" and a green bar under it: the
colours of the window's buttons. The grey twin, for the notification area
while automatic switching is off, is the same drawing in lighter greys. Drawn as geometry (rounded rectangle and
thick line segments), sampled 4 x 4 times per pixel (2 x 2 at 256), so every size is crisp.
Sizes 16 to 64 are stored as 32-bit bitmaps, 256 as PNG.

    make_icon.py OUT.ico [GREY.ico]
"""

import math
import struct
import sys
import zlib

SLATE = (46, 58, 80)
GREEN = (46, 158, 79)
WHITE = (255, 255, 255)
COLOUR = (SLATE, GREEN, WHITE)
# Lighter than the colour icon's luminance and with less contrast: reads as
# "off" beside coloured icons, and the K stays legible.
GREY = ((128, 128, 128), (182, 182, 182), (236, 236, 236))
SIZES = (16, 24, 32, 48, 64, 256)
SAMPLES = 4

K_STROKE = 0.12
K_SEGMENTS = (
    ((0.31, 0.20), (0.31, 0.66)),  # stem
    ((0.33, 0.47), (0.66, 0.20)),  # upper arm
    ((0.43, 0.39), (0.68, 0.66)),  # lower leg
)
BAR = (0.22, 0.74, 0.78, 0.83, 0.045)  # left, top, right, bottom, corner radius
BACK = (0.03, 0.03, 0.97, 0.97, 0.19)


def in_rounded_rect(x, y, rect):
    left, top, right, bottom, r = rect
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def colour_at(x, y, palette):
    """RGBA of the design at a point of the unit square (y down)."""
    back, bar, letter = palette
    if not in_rounded_rect(x, y, BACK):
        return (0, 0, 0, 0)
    if any(segment_distance(x, y, a, b) <= K_STROKE / 2 for a, b in K_SEGMENTS):
        return letter + (255,)
    if in_rounded_rect(x, y, BAR):
        return bar + (255,)
    return back + (255,)


def render(size, palette):
    """Rows of (r, g, b, a), top row first; colours not premultiplied."""
    samples = SAMPLES if size <= 64 else 2  # a large size needs fewer samples to look smooth
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size,
                                           palette)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (samples * samples)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # all opaque: the alpha channel decides
    return header + pixels + mask


def png_entry(rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_icon(path, palette):
    images = [(size, png_entry(render(size, palette)) if size >= 256 else bitmap_entry(render(size, palette)))
              for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_icon.py OUT.ico [GREY.ico]")
    write_icon(sys.argv[1], COLOUR)
    if len(sys.argv) == 3:
        write_icon(sys.argv[2], GREY)


if __name__ == "__main__":
    main()
