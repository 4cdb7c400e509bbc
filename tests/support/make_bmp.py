#!/usr/bin/env python3
"""Writes a 24-bit BMP file of one colour, for the tests written in shell.

Usage: make_bmp.py WIDTH HEIGHT FILE...
"""
import struct
import sys


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    # Rows are padded to whole groups of 4 bytes.
    row = (b"\x00\x80\xff" * width).ljust((width * 3 + 3) // 4 * 4, b"\x00")
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    for path in sys.argv[3:]:
        with open(path, "wb") as out:
            out.write(header + info + pixels)


if __name__ == "__main__":
    main()
