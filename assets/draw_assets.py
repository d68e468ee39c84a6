#!/usr/bin/env python3
"""Draws the recorder's pictures (icons, logo, gauge, button glyph) as .ico and
.bmp files into the folder given as the only argument. Standard library only."""

import math
import struct
import sys
from pathlib import Path

KEY = (255, 0, 255)          # see-through colour of the logo and glyph (their bottom-left pixel)
DEEP = (66, 60, 118)         # the gauge frame's colour
LIGHT = (132, 132, 255)      # the heading's colour
RED = (220, 30, 40)
SAMPLES = 4                  # per axis, for smooth edges


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def coverage(inside, x, y):
    """Share of the pixel (x, y) for which inside(px, py) holds."""
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            if inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def disc(cx, cy, r):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner):
    return lambda px, py: inner * inner < (px - cx) ** 2 + (py - cy) ** 2 <= outer * outer


def layer(canvas, inside, colour, alpha_too=True):
    """Paints `colour` over the canvas (rows of [r, g, b, a]) where `inside` holds."""
    for y, row in enumerate(canvas):
        for x, pixel in enumerate(row):
            c = coverage(inside, x, y)
            if c == 0:
                continue
            colour_here = colour(x, y) if callable(colour) else colour
            pixel[:3] = mix(pixel[:3], colour_here, c) if pixel[3] else colour_here
            if alpha_too:
                pixel[3] = max(pixel[3], round(255 * c)) if pixel[3] < 255 else 255


def canvas(width, height, fill=(0, 0, 0), alpha=0):
    return [[list(fill) + [alpha] for _ in range(width)] for _ in range(height)]


def write_ico(path, pixels):
    height, width = len(pixels), len(pixels[0])
    xor = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(pixels) for p in row)
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    image = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image += xor + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    Path(path).write_bytes(header + entry + image)


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):
        line = b"".join(bytes((p[2], p[1], p[0])) for p in row)
        data += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    Path(path).write_bytes(header + info + data)


def over_black_with_key(pixels):
    """For formats without alpha: soft edges fade into the window's black, and
    what lies outside the outline becomes the see-through colour."""
    return [[list(mix((0, 0, 0), p[:3], p[3] / 255) if p[3] else KEY) + [255] for p in row] for row in pixels]


def record_icon(size, on, hue):
    """Notification icon: a lit disc, or a dim ring for the other half of the blink."""
    c = size / 2
    pixels = canvas(size, size)
    if on:
        layer(pixels, disc(c, c, size * 0.44), lambda x, y: mix(hue, (255, 255, 255), max(0, 0.5 - math.hypot(x - c * 0.7, y - c * 0.7) / size)))
    else:
        layer(pixels, ring(c, c, size * 0.44, size * 0.28), mix(hue, (0, 0, 0), 0.35))
    return pixels


def time_shift_icon(size, on):
    """Like the recording icon, in blue, with a white play mark when lit."""
    pixels = record_icon(size, on, (40, 90, 230))
    if on:
        c = size / 2
        triangle = lambda px, py: px >= c - 2.5 and abs(py - c) <= (c + 3.5 - px) * 0.6
        layer(pixels, triangle, (255, 255, 255))
    return pixels


def program_icon():
    size = 32
    pixels = canvas(size, size)
    layer(pixels, disc(16, 16, 15.5), lambda x, y: mix(LIGHT, DEEP, y / size))
    layer(pixels, disc(16, 16, 11), (0, 0, 0))
    layer(pixels, disc(16, 16, 6.5), RED)
    return pixels


def logo():
    width, height = 110, 106
    cx, cy = 55, 53
    pixels = canvas(width, height, fill=(0, 0, 0), alpha=0)
    layer(pixels, disc(cx, cy, 50), lambda x, y: mix(LIGHT, DEEP, (x + y) / (width + height)))
    layer(pixels, disc(cx, cy, 38), (0, 0, 0))
    for k in range(6):
        angle = math.pi / 2 + k * math.pi / 3
        layer(pixels, disc(cx + 27 * math.cos(angle), cy - 27 * math.sin(angle), 6), (70, 70, 90))
    layer(pixels, disc(cx, cy, 14), lambda x, y: mix((255, 120, 120), RED, min(1, math.hypot(x - cx + 5, y - cy + 5) / 14)))
    return over_black_with_key(pixels)


def gauge():
    width, height = 200, 15
    return [[list(mix(mix(DEEP, LIGHT, x / (width - 1)), (255, 255, 255), max(0, 0.45 - y / height))) + [255]
             for x in range(width)] for y in range(height)]


def glyph():
    """A small triangle pointing down: the window goes away."""
    width, height = 11, 7
    return [[list((255, 255, 255) if y < 6 and y <= x <= width - 1 - y else KEY) + [255] for x in range(width)]
            for y in range(height)]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_ico(out / "mainicon.ico", program_icon())
    write_ico(out / "rec_1.ico", record_icon(16, True, RED))
    write_ico(out / "rec_2.ico", record_icon(16, False, RED))
    write_ico(out / "ts_1.ico", time_shift_icon(16, True))
    write_ico(out / "ts_2.ico", time_shift_icon(16, False))
    write_bmp(out / "logo.bmp", logo())
    write_bmp(out / "jauge.bmp", gauge())
    write_bmp(out / "fermer.bmp", glyph())


if __name__ == "__main__":
    main()
