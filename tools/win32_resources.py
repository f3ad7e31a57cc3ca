#!/usr/bin/env python3
"""Turns the program's pictures into the forms its Windows resources need.

    win32_resources.py SPLASH.bmp ICON.bmp OUTDIR

writes OUTDIR/splash.bmp (the splash as an uncompressed 8-bit bitmap: a
device-independent section cannot hold run-length data) and OUTDIR/icon.ico
(the 32 x 32 icon, 8 bits per pixel, fully opaque).
"""
import struct
import sys


def read_bmp8(path):
    """(width, height, palette bytes, rows top first) of an 8-bit BMP, raw or RLE8."""
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        raise SystemExit(f'{path}: not a bitmap')
    offset, = struct.unpack_from('<I', data, 10)
    info, width, height, planes, bits, compression = struct.unpack_from('<IiiHHI', data, 14)
    used, = struct.unpack_from('<I', data, 46)
    if bits != 8 or planes != 1 or compression not in (0, 1):
        raise SystemExit(f'{path}: not an 8-bit bitmap')
    bottom_up = height > 0
    height = abs(height)
    colours = used or 256
    palette = data[14 + info:14 + info + 4 * colours].ljust(1024, b'\0')
    pixels = [bytearray(width) for _ in range(height)]
    p = offset
    if compression == 0:
        stride = (width + 3) & ~3
        for row in range(height):
            pixels[row][:] = data[p + row * stride:p + row * stride + width]
    else:
        x = row = 0
        while p + 1 < len(data):
            n, v = data[p], data[p + 1]
            p += 2
            if n:
                for _ in range(n):
                    if x < width and row < height:
                        pixels[row][x] = v
                    x += 1
            elif v == 0:
                x, row = 0, row + 1
            elif v == 1:
                break
            elif v == 2:
                x, row = x + data[p], row + data[p + 1]
                p += 2
            else:
                for i in range(v):
                    if x < width and row < height:
                        pixels[row][x] = data[p + i]
                    x += 1
                p += (v + 1) & ~1
    if not bottom_up:
        pixels.reverse()
    return width, height, palette, pixels   # rows bottom first, as stored


def dib(width, height, palette, rows, height_field):
    stride = (width + 3) & ~3
    header = struct.pack('<IiiHHIIiiII', 40, width, height_field, 1, 8, 0, stride * height, 2835, 2835, 256, 0)
    return header + palette + b''.join(bytes(r).ljust(stride, b'\0') for r in rows)


def main():
    splash, icon, out = sys.argv[1:4]
    w, h, pal, rows = read_bmp8(splash)
    body = dib(w, h, pal, rows, h)
    with open(f'{out}/splash.bmp', 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 14 + 40 + 1024) + body)
    w, h, pal, rows = read_bmp8(icon)
    mask = bytes(((w + 31) // 32) * 4 * h)   # AND mask: every pixel opaque
    image = dib(w, h, pal, rows, 2 * h) + mask
    with open(f'{out}/icon.ico', 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', w & 255, h & 255, 0, 0, 1, 8, len(image), 22))
        f.write(image)


if __name__ == '__main__':
    main()
