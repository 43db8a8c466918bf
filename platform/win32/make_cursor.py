#!/usr/bin/env python3
"""Writes a 32 x 32 monochrome cursor (.cur) that shows nothing: every pixel transparent.
   make_cursor.py OUT.cur"""
import struct
import sys

size = 32
row_bytes = size // 8
header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
palette = struct.pack("<II", 0x000000, 0xFFFFFF)
xor_bits = b"\0" * (row_bytes * size)   # AND 1, XOR 0: the screen shows through
and_bits = b"\xff" * (row_bytes * size)
image = header + palette + xor_bits + and_bits
# type 2 (cursor); the entry's planes and bit count fields hold the hot spot (0, 0)
directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 2, 0, 0, 0, len(image), 22)
with open(sys.argv[1], "wb") as f:
    f.write(directory + image)
