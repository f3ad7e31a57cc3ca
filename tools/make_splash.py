#!/usr/bin/env python3
"""Draws the program's splash picture (640 x 439) and window icon (32 x 32)
as 8-bit paletted, RLE8-compressed Windows bitmaps in frontend/resources/.
Run once after changing the design; the bitmaps are committed."""
import math
import os
import random
import struct

# 5 x 7 block glyphs for the lettering.
GLYPHS = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'G': ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    'I': ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'V': ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    'W': ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    '/': ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    '.': ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    ' ': ["00000"] * 7,
}


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height)
        self.palette = [(0, 0, 0)] * 256

    def put(self, x, y, index):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = index

    def rect(self, x, y, w, h, index):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, index)

    def text(self, x, y, s, scale, index, spacing=1):
        for ch in s:
            rows = GLYPHS[ch]
            for gy, row in enumerate(rows):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        self.rect(x + gx * scale, y + gy * scale, scale, scale, index)
            x += (5 + spacing) * scale

    @staticmethod
    def text_width(s, scale, spacing=1):
        return len(s) * (5 + spacing) * scale - spacing * scale


def rle8_rows(pic):
    """Encoded-mode RLE8, bottom row first, as the bitmap format stores it."""
    out = bytearray()
    for y in range(pic.height - 1, -1, -1):
        row = pic.pixels[y * pic.width:(y + 1) * pic.width]
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and n < 255 and row[x + n] == row[x]:
                n += 1
            out += bytes((n, row[x]))
            x += n
        out += b'\x00\x00'   # end of line
    out += b'\x00\x01'       # end of bitmap
    return bytes(out)


def write_bmp(pic, path):
    data = rle8_rows(pic)
    colours = b''.join(bytes((b, g, r, 0)) for (r, g, b) in pic.palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, pic.width, pic.height, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    with open(path, 'wb') as f:
        f.write(header + info + colours + data)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# Palette plan: 0-63 sky, 64-127 planet, 128-159 ring, 160-191 lettering, 192-223 stars.
SKY, PLANET, RING, LETTER, STAR = 0, 64, 128, 160, 192


def splash():
    random.seed(105)
    pic = Picture(640, 439)
    for i in range(64):
        pic.palette[SKY + i] = lerp((6, 8, 30), (70, 24, 92), i / 63)
    for i in range(64):
        pic.palette[PLANET + i] = lerp((20, 40, 90), (120, 200, 230), i / 63)
    for i in range(32):
        pic.palette[RING + i] = lerp((90, 60, 30), (250, 210, 140), i / 31)
    for i in range(32):
        pic.palette[LETTER + i] = lerp((30, 10, 40), (255, 236, 190), i / 31)
    for i in range(32):
        pic.palette[STAR + i] = lerp((120, 120, 160), (255, 255, 255), i / 31)

    # Sky: banded gradient from the top down.
    for y in range(pic.height):
        band = min(63, y * 64 // pic.height)
        pic.rect(0, y, pic.width, 1, SKY + band)
    for _ in range(160):
        x, y = random.randrange(pic.width), random.randrange(pic.height)
        level = random.randrange(32)
        pic.put(x, y, STAR + level)
        if level > 26:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                pic.put(x + dx, y + dy, STAR + level // 2)

    # A ringed planet, lit from the upper left, in 16 shading bands.
    cx, cy, r = 470, 170, 110

    def ring_at(x, y):
        # An ellipse band tilted slightly.
        u = (x - cx) * math.cos(-0.25) - (y - cy) * math.sin(-0.25)
        v = (x - cx) * math.sin(-0.25) + (y - cy) * math.cos(-0.25)
        d = (u / 190.0) ** 2 + (v / 46.0) ** 2
        return 0.62 < d < 1.0, v

    for y in range(cy - 200, cy + 200):
        for x in range(cx - 220, cx + 220):
            dx, dy = x - cx, y - cy
            inside = dx * dx + dy * dy <= r * r
            on_ring, v = ring_at(x, y)
            if inside and not (on_ring and v > 0):
                nz = math.sqrt(max(0.0, r * r - dx * dx - dy * dy)) / r
                light = max(0.0, (-dx * 0.5 - dy * 0.6) / r + nz * 0.65)
                band = min(15, int(light * 16))
                pic.put(x, y, PLANET + band * 4 + 3)
            elif on_ring:
                u = math.hypot(x - cx, (y - cy) * 4)
                pic.put(x, y, RING + 8 + int(u / 24) % 3 * 8)

    # Title with a drop shadow, subtitle and version.
    title, scale = "VELMORA", 12
    tx = (pic.width - Picture.text_width(title, scale)) // 2 - 60
    ty = 250
    pic.text(tx + 6, ty + 6, title, scale, LETTER + 2)
    pic.text(tx, ty, title, scale, LETTER + 31)
    sub = "MEGA DRIVE / GENESIS EMULATOR"
    pic.text(tx + 4, ty + 7 * scale + 24, sub, 3, LETTER + 22)
    pic.text(pic.width - Picture.text_width(".13B", 2) - 12, pic.height - 26, ".13B", 2, LETTER + 16)
    pic.rect(tx, ty + 7 * scale + 12, Picture.text_width(title, scale), 3, RING + 28)
    return pic


def icon():
    pic = Picture(32, 32)
    pic.palette[0] = (6, 8, 30)
    for i in range(16):
        pic.palette[1 + i] = lerp((20, 40, 90), (120, 200, 230), i / 15)
    pic.palette[20] = (250, 210, 140)
    pic.palette[21] = (255, 236, 190)
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 15.5
            if dx * dx + dy * dy <= 15 * 15:
                light = max(0.0, min(1.0, 0.6 - (dx + dy) / 40))
                pic.put(x, y, 1 + int(light * 15))
    pic.rect(2, 14, 28, 2, 20)
    pic.text(9, 6, "V", 3, 21)
    return pic


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, '..', 'frontend', 'resources')
    os.makedirs(out, exist_ok=True)
    write_bmp(splash(), os.path.join(out, 'splash.bmp'))
    write_bmp(icon(), os.path.join(out, 'icon.bmp'))
