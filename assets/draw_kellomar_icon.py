"""Draws Kellomar's icon: a small television with its antenna, in 32x32 and 16x16."""
import struct
import sys


def pixel(x, y, size):
    """Colour (B, G, R, A) of one pixel, in a 32-unit drawing scaled to the size."""
    u, v = x * 32.0 / size, y * 32.0 / size
    # Antenna: two rods meeting above the set.
    for (x0, y0) in ((9.0, 2.0), (23.0, 2.0)):
        x1, y1 = 16.0, 10.0
        t = max(0.0, min(1.0, ((u - x0) * (x1 - x0) + (v - y0) * (y1 - y0)) / ((x1 - x0) ** 2 + (y1 - y0) ** 2)))
        if (u - (x0 + t * (x1 - x0))) ** 2 + (v - (y0 + t * (y1 - y0))) ** 2 < 1.2:
            return (40, 40, 40, 255)
    if 2 <= u < 30 and 10 <= v < 29:
        if 5 <= u < 23 and 13 <= v < 26:  # the screen, a blue sky over green land
            return (60, 150, 40, 255) if v >= 21 else (220, 150, 70, 255)
        if 25 <= u < 28 and 14 <= v < 17:  # the tuning knob
            return (30, 200, 240, 255)
        if 25 <= u < 28 and 19 <= v < 22:
            return (30, 200, 240, 255)
        return (40, 70, 120, 255)  # the wooden case
    if (5 <= u < 8 or 24 <= u < 27) and 29 <= v < 31:  # the feet
        return (40, 40, 40, 255)
    return (0, 0, 0, 0)


def image(size):
    """One icon image: BITMAPINFOHEADER, 32-bit colour rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row_mask = bytearray(mask_stride)
        for x in range(size):
            b, g, r, a = pixel(x, y, size)
            colours += bytes((b, g, r, a))
            if a == 0:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(colours) + bytes(mask)


def main(path):
    images = [(size, image(size)) for size in (32, 16)]
    offset = 6 + 16 * len(images)
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
