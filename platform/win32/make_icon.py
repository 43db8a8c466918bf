#!/usr/bin/env python3
"""Writes a saver's 32 x 32 icon (.ico, 32-bit colour) from a small pattern:
   make_icon.py OUT.ico stereo|sprites RRGGBB RRGGBB"""
import struct
import sys


def pixel(kind, x, y, a, b):
    if kind == "stereo":  # random-looking dots over a square that stands out
        dots = ((x * 7 + y * 13) ^ (x * y)) % 5 == 0
        inside = 8 <= x < 24 and 8 <= y < 24
        return b if dots != inside else a
    # sprites: a ball over stripes
    if (x - 16) ** 2 + (y - 14) ** 2 < 64:
        return b
    return a if (y // 4) % 2 else tuple(c // 2 for c in a)


def main():
    out, kind, first, second = sys.argv[1:5]
    a = tuple(int(first[i:i + 2], 16) for i in (0, 2, 4))
    b = tuple(int(second[i:i + 2], 16) for i in (0, 2, 4))
    size = 32
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up, as in a DIB
        rows.append(b"".join(struct.pack("BBBB", *reversed(pixel(kind, x, y, a, b)), 255) for x in range(size)))
    mask = b"\0" * (size * size // 8)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b"".join(rows) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    with open(out, "wb") as f:
        f.write(directory + image)


main()
