#!/usr/bin/env python3
"""Prints the text the hardware test program left on plane A, read from a
velmora-run --dump folder: name table at VRAM 0xC000, 64x32 cells, the
font's first character at tile 0x500 for ' '."""
import sys


def screen_lines(vram, vsram=b"\0\0"):
    """Plane A's rows from the one at the top of the screen (the program
    scrolls the plane through VSRAM once its lines fill it)."""
    top = ((vsram[0] << 8 | vsram[1]) >> 3) & 31
    rows = []
    for row in range(32):
        text = ""
        for col in range(64):
            at = 0xC000 + (row * 64 + col) * 2
            entry = vram[at] << 8 | vram[at + 1]
            tile = entry & 0x7FF
            text += chr(tile - 0x500 + 0x20) if 0x500 <= tile < 0x500 + 0x60 else " "
        rows.append(text.rstrip())
    return rows[top:] + rows[:top]


if __name__ == "__main__":
    with open(sys.argv[1] + "/vram.bin", "rb") as f, open(sys.argv[1] + "/vsram.bin", "rb") as g:
        for line in screen_lines(f.read(), g.read()):
            print(line)
