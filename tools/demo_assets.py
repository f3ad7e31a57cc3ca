#!/usr/bin/env python3
"""Builds the demo cartridge's data: tiles, palettes, name tables, scroll
tables, the sine table, the music score and the drum samples.

Everything is drawn or composed here, procedurally; nothing is read from
outside. Run at build time:  demo_assets.py OUTDIR
Writes into OUTDIR: tiles.bin, palettes.bin, plane_b.bin, plane_a_demo.bin,
plane_a_title.bin, sprites.bin, sine.bin, line_speed.bin (68000 side),
score.bin, notes.bin, patches.bin, kick.bin, snare.bin (Z80 side),
assets.inc (68000 equates), z80_assets.inc (Z80 equates) and music.txt
(tempo figures read by the tests).
"""
import math
import os
import random
import struct
import sys

# ---------------------------------------------------------------------------
# Colours: (r, g, b), three bits each.

PALETTES = [
    # 0: the far scene on plane B (twilight sky, mountains, hills, lake).
    [(0, 0, 1), (1, 0, 3), (2, 1, 4), (4, 1, 5), (6, 2, 5), (7, 4, 4), (7, 6, 5), (5, 3, 5),
     (2, 1, 3), (3, 2, 4), (1, 2, 2), (1, 3, 3), (2, 4, 3), (0, 1, 3), (1, 2, 4), (4, 5, 7)],
    # 1: crystals on plane A and the title logo.
    [(0, 0, 0), (0, 0, 1), (1, 3, 5), (2, 5, 6), (4, 7, 7), (7, 7, 7), (3, 1, 4), (5, 2, 6),
     (7, 4, 7), (1, 1, 2), (7, 7, 5), (7, 7, 3), (7, 6, 1), (7, 5, 0), (6, 3, 0), (4, 1, 0)],
    # 2: bright text and the orbs.
    [(0, 0, 0), (7, 7, 7), (1, 1, 2), (0, 0, 2), (0, 0, 1), (0, 3, 4), (1, 5, 6), (4, 7, 7),
     (4, 0, 3), (6, 2, 5), (7, 5, 7), (5, 3, 0), (7, 5, 1), (7, 7, 4), (7, 7, 7), (3, 3, 4)],
    # 3: dim text, the player's ship; 14 and 15 are the highlight and shadow
    # operators while shadow/highlight is on.
    [(0, 0, 0), (3, 3, 4), (1, 1, 2), (0, 0, 2), (0, 0, 1), (1, 1, 5), (2, 3, 7), (4, 5, 7),
     (6, 7, 7), (7, 7, 7), (7, 3, 0), (7, 5, 0), (7, 7, 3), (5, 1, 0), (4, 5, 7), (0, 0, 1)],
]


def cram_word(c):
    r, g, b = c
    return (b << 9) | (g << 5) | (r << 1)


# ---------------------------------------------------------------------------
# Font: 5 x 7 glyphs in an 8 x 8 cell, drawn for this cartridge.

GLYPHS = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'D': ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'H': ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'J': ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    'K': ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'N': ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'Q': ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'W': ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    'Z': ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    '9': ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ':': ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    '.': ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    '-': ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    '=': ["00000", "00000", "11111", "00000", "11111", "00000", "00000"],
    '/': ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    '(': ["00010", "00100", "01000", "01000", "01000", "00100", "00010"],
    ')': ["01000", "00100", "00010", "00010", "00010", "00100", "01000"],
    '!': ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    '*': ["00000", "10101", "01110", "11111", "01110", "10101", "00000"],
    '+': ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    '>': ["01000", "00100", "00010", "00001", "00010", "00100", "01000"],
    '<': ["00010", "00100", "01000", "10000", "01000", "00100", "00010"],
}


def glyph_tile(ch, background):
    """An 8 x 8 tile: colour 1 letter, colour 2 drop shadow, background 0 or 3."""
    t = [[background] * 8 for _ in range(8)]
    rows = GLYPHS.get(ch)
    if rows is None:
        return t
    for y, row in enumerate(rows):
        for x, bit in enumerate(row):
            if bit == '1':
                if y + 1 < 8 and x + 2 < 8 and t[y + 1][x + 2] != 1:
                    t[y + 1][x + 2] = 2
    for y, row in enumerate(rows):
        for x, bit in enumerate(row):
            if bit == '1':
                t[y][x + 1] = 1
    return t


# ---------------------------------------------------------------------------
# Tile store: 8 x 8 tiles of colour indices, deduplicated.

class Tiles:
    def __init__(self):
        self.tiles = []
        self.index = {}

    def put_fixed(self, number, tile):
        while len(self.tiles) <= number:
            self.tiles.append(None)
        self.tiles[number] = tile

    def add(self, tile):
        key = tuple(tuple(r) for r in tile)
        if key in self.index:
            return self.index[key]
        n = len(self.tiles)
        self.tiles.append(tile)
        self.index[key] = n
        return n

    def add_raw(self, tile):   # no sharing: sprite patterns must be consecutive
        self.tiles.append(tile)
        return len(self.tiles) - 1

    def blob(self):
        out = bytearray()
        for t in self.tiles:
            if t is None:
                t = [[0] * 8 for _ in range(8)]
            for row in t:
                for x in range(0, 8, 2):
                    out.append((row[x] << 4) | row[x + 1])
        return bytes(out)


def cut(image, tiles, palette, priority, width_cells, height_cells):
    """Name-table words for an image (list of rows) cut into cells."""
    words = []
    for cy in range(height_cells):
        for cx in range(width_cells):
            tile = [image[cy * 8 + y][cx * 8:cx * 8 + 8] for y in range(8)]
            if all(v == 0 for row in tile for v in row):
                n = 0
            else:
                n = tiles.add(tile)
            words.append((priority << 15) | (palette << 13) | n)
    return words


def bayer(x, y):
    m = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    return (m[y & 3][x & 3] + 0.5) / 16.0


# ---------------------------------------------------------------------------
# Plane B: a 256-pixel-wide scene repeated across the 512-pixel plane.

def smooth_noise(n, period, seed, octaves):
    rnd = random.Random(seed)
    out = [0.0] * n
    amp, total = 1.0, 0.0
    for o in range(octaves):
        step = period >> o
        if step < 2:
            break
        pts = [rnd.random() for _ in range(n // step + 1)]
        pts[-1] = pts[0]
        for x in range(n):
            i, f = divmod(x, step)
            f /= step
            f = f * f * (3 - 2 * f)
            out[x] += amp * (pts[i] * (1 - f) + pts[(i + 1) % len(pts)] * f)
        total += amp
        amp *= 0.5
    return [v / total for v in out]


def draw_plane_b():
    W, H = 256, 256
    img = [[0] * W for _ in range(H)]
    # Sky, rows 0-175 (behind the hills): indigo down to the orange horizon.
    ramp = [1, 2, 3, 4, 5]
    for y in range(176):
        t = min(y, 120) / 120 * (len(ramp) - 1)
        for x in range(W):
            i = int(t)
            f = t - i
            img[y][x] = ramp[min(i + (1 if f > bayer(x, y) else 0), len(ramp) - 1)]
    # Stars in the top rows.
    rnd = random.Random(7)
    for _ in range(40):
        x, y = rnd.randrange(W), rnd.randrange(30)
        img[y][x] = 6
    # Clouds: soft bands of light with a shaded base.
    cloud = smooth_noise(W, 64, 11, 4)
    for y in range(22, 60):
        band = 1 - abs((y - 40) / 18)
        for x in range(W):
            v = cloud[(x + y * 3) % W] * band
            if v > 0.42:
                img[y][x] = 6 if (v > 0.5 or y < 36) else 7
    # Far mountains, rows 80-127: jagged ridge, lit on its left faces.
    ridge = smooth_noise(W, 64, 3, 5)
    for x in range(W):
        top = 72 + int(ridge[x] * 48)
        slope = ridge[(x + 1) % W] - ridge[x]
        for y in range(top, 128):
            img[y][x] = 9 if slope > 0.004 and y < top + 14 else 8
    # Hills, rows 128-175: rounded, lit tops, dithered into shade.
    hill = smooth_noise(W, 128, 5, 3)
    for x in range(W):
        top = 120 + int(hill[x] * 40)
        for y in range(top, 176):
            d = (y - top) / 24
            img[y][x] = 12 if d < 0.15 else (11 if d < bayer(x, y) + 0.4 else 10)
    # Lake, rows 176-255: horizontal ripples, closer ones wider.
    for y in range(176, H):
        depth = (y - 176) / 80
        period = 6 + depth * 26
        phase = random.Random(y).random() * 2 * math.pi
        for x in range(W):
            wave = math.sin(x / period * 2 * math.pi + phase)
            if wave > 0.93 - depth * 0.1:
                img[y][x] = 15
            elif wave > 0.3:
                img[y][x] = 14
            else:
                img[y][x] = 13
    # Mirror of the hills' edge at the shore.
    for x in range(W):
        img[176][x] = 15 if x % 5 else 14
    return img


# ---------------------------------------------------------------------------
# Plane A, demo: crystal pillars, one per two-cell column, each bobbing with
# the column scroll.

def crystal(img, x0, top, bottom, hue):
    dark, mid, light = (2, 3, 4) if hue == 0 else (6, 7, 8)
    for y in range(top, bottom):
        for x in range(16):
            # Pointed top: the width grows over the first 8 rows.
            half = min(7.5, (y - top) * 1.0 + 0.5)
            dx = x - 7.5
            if abs(dx) > half:
                continue
            if abs(dx) > half - 1 or y == top:
                c = 1
            elif dx < -2:
                c = light
            elif dx < 1.5:
                c = mid
            else:
                c = dark
            if c == light and (y - top) % 23 == 5 and x == 4:
                c = 5
            img[y][x0 + x] = c


def draw_plane_a_demo():
    W, H = 512, 256
    img = [[0] * W for _ in range(H)]
    rnd = random.Random(21)
    for k in range(32):
        if k % 5 == 2 or k % 7 == 4:
            continue                      # gaps between the pillars
        top = 150 + rnd.randrange(0, 56)
        crystal(img, k * 16, top, H, k % 3 == 1)
    return img


# ---------------------------------------------------------------------------
# Title logo: the name in large bevelled letters, gradient from gold to red.

# Bold letters for the logo: two-pixel strokes, so that no stroke hangs on a
# corner when scaled up.
LOGO_GLYPHS = {
    'V': ["110011", "110011", "110011", "110011", "011110", "011110", "001100"],
    'E': ["111111", "110000", "110000", "111110", "110000", "110000", "111111"],
    'L': ["110000", "110000", "110000", "110000", "110000", "110000", "111111"],
    'M': ["1100011", "1110111", "1111111", "1101011", "1100011", "1100011", "1100011"],
    'O': ["011110", "110011", "110011", "110011", "110011", "110011", "011110"],
    'R': ["111110", "110011", "110011", "111110", "111100", "110110", "110011"],
    'A': ["011110", "110011", "110011", "111111", "110011", "110011", "110011"],
}


def draw_logo(text, scale):
    widths = [len(LOGO_GLYPHS[ch][0]) for ch in text]
    W = (sum(widths) + len(text) - 1) * scale
    H = 7 * scale + 3
    img = [[0] * (W + 8) for _ in range(H + 8)]
    solid = [[False] * (W + 8) for _ in range(H + 8)]
    left = 0
    for ch, width in zip(text, widths):
        for gy, row in enumerate(LOGO_GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit == '1':
                    for yy in range(scale):
                        for xx in range(scale):
                            solid[4 + gy * scale + yy][4 + (left + gx) * scale + xx] = True
        left += width + 1
    for y in range(H + 8):
        for x in range(W + 8):
            if solid[y][x]:
                t = (y - 4) / (7 * scale)
                level = 10 + min(5, int(t * 6 + bayer(x, y) * 0.9))
                # Bevel: light on the top-left edges, dark on the bottom-right.
                if not solid[y - 1][x] or not solid[y][x - 1]:
                    level = 10
                elif not solid[y + 1][x] or not solid[y][x + 1]:
                    level = 15
                img[y][x] = level
            else:
                near = any(solid[y + dy][x + dx]
                           for dy in (-1, 0, 1, 2) for dx in (-1, 0, 1, 2)
                           if 0 <= y + dy < H + 8 and 0 <= x + dx < W + 8)
                if near:
                    img[y][x] = 1
    return img


def draw_plane_a_title(tiles):
    words = [0] * (64 * 32)
    logo = draw_logo("VELMORA", 5)
    lw = (len(logo[0]) + 7) // 8
    lh = (len(logo) + 7) // 8
    padded = [row + [0] * (lw * 8 - len(row)) for row in logo]
    padded += [[0] * (lw * 8)] * (lh * 8 - len(padded))
    cells = cut(padded, tiles, 1, 1, lw, lh)
    ox, oy = (40 - lw) // 2, 5
    for cy in range(lh):
        for cx in range(lw):
            words[(oy + cy) * 64 + ox + cx] = cells[cy * lw + cx]

    return words


def draw_window_title():
    # The title's lines of text go on the window plane (rows 14 and down on
    # the title screen), so the column scroll that waves the logo leaves them
    # straight.
    words = [0] * (64 * 32)

    def text(row, s):
        col = (40 - len(s)) // 2
        for i, ch in enumerate(s):
            words[row * 64 + col + i] = (1 << 15) | (2 << 13) | ord(ch)
    text(15, "A MEGA DRIVE DEMO")
    text(19, "PRESS START (ENTER)")
    text(23, "ARROWS MOVE  A S D = BUTTONS A B C")
    return words


# ---------------------------------------------------------------------------
# Sprites. Patterns of multi-cell sprites go column by column.

def sprite_patterns(tiles, pixels, wcells, hcells):
    first = None
    for cx in range(wcells):
        for cy in range(hcells):
            t = [pixels[cy * 8 + y][cx * 8:cx * 8 + 8] for y in range(8)]
            n = tiles.add_raw(t)
            if first is None:
                first = n
    return first


def draw_orb(dark, mid, light):
    img = [[0] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            dx, dy = x - 7.5, y - 7.5
            r = math.hypot(dx, dy)
            if r > 7.6:
                continue
            if r > 6.6:
                img[y][x] = 4
                continue
            lit = -(dx + dy) / 9.0 + (1 - r / 7) * 0.6
            c = light if lit > 0.45 else (mid if lit > -0.2 + bayer(x, y) * 0.3 else dark)
            if math.hypot(x - 5, y - 5) < 1.6:
                c = 14
            img[y][x] = c
    return img


def draw_ship():
    img = [[0] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 14.5
            # Four-pointed star with a round core.
            star = abs(dx) * abs(dy) < 22 and abs(dx) + abs(dy) < 16
            core = math.hypot(dx, dy) < 6.5
            if not (star or core):
                continue
            edge = not (abs(dx) * abs(dy) < 15 and abs(dx) + abs(dy) < 14.5) and not core
            if edge:
                c = 4
            elif dx < 0 and dy < 0:
                c = 8
            elif dx < 0 or dy < 0:
                c = 7
            elif dx + dy < 6:
                c = 6
            else:
                c = 5
            if math.hypot(dx + 2, dy + 2) < 2.5:
                c = 9
            img[y][x] = c
    # A small flame trailing below.
    for y in range(28, 32):
        for x in range(13, 19):
            if abs(x - 15.5) < (32 - y) * 0.8:
                img[y][x] = 10 + (y - 28) % 3
    return img


def draw_blob(w, h, colour):
    img = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if ((x - (w - 1) / 2) / (w / 2)) ** 2 + ((y - (h - 1) / 2) / (h / 2)) ** 2 < 1:
                img[y][x] = colour
    return img


# ---------------------------------------------------------------------------
# Music: 16 steps per bar, one byte per channel per step (0 hold, 1 key off,
# other values a note number, 60 = middle C). Channels: bass, lead, pad low,
# pad high, arpeggio (FM 1-5), and the drum byte (0 none, 1 kick, 2 snare).

SPRITE_COUNT = 69   # ship, its shadow, three glints, 64 orbs
TICKS_PER_STEP = 7
STEPS_PER_BEAT = 4

CHORDS = [  # root (bass note) and the three notes of each bar's chord
    (45, (57, 60, 64)),  # A minor
    (41, (57, 60, 65)),  # F
    (48, (55, 60, 64)),  # C
    (43, (55, 59, 62)),  # G
    (45, (57, 60, 64)),
    (41, (57, 60, 65)),
    (38, (57, 62, 65)),  # D minor
    (40, (56, 59, 64)),  # E
]

MELODY = [  # (step within the 8 bars, note, length in steps)
    (0, 76, 6), (6, 74, 2), (8, 72, 4), (12, 71, 4),
    (16, 72, 6), (22, 74, 2), (24, 76, 8),
    (32, 79, 4), (36, 77, 4), (40, 76, 4), (44, 72, 4),
    (48, 74, 12), (60, 71, 4),
    (64, 76, 6), (70, 74, 2), (72, 72, 4), (76, 69, 4),
    (80, 72, 6), (86, 74, 2), (88, 77, 8),
    (96, 77, 4), (100, 76, 4), (104, 74, 4), (108, 72, 4),
    (112, 71, 8), (120, 68, 4), (124, 71, 4),
]


CHORDS_B = [
    (41, (57, 60, 65)),  # F
    (43, (55, 59, 62)),  # G
    (40, (55, 59, 64)),  # E minor
    (45, (57, 60, 64)),  # A minor
    (38, (57, 62, 65)),  # D minor
    (43, (55, 59, 62)),  # G
    (48, (55, 60, 64)),  # C
    (40, (56, 59, 64)),  # E
]

MELODY_B = [
    (0, 81, 4), (4, 79, 4), (8, 77, 4), (12, 76, 4),
    (16, 74, 6), (22, 71, 2), (24, 74, 8),
    (32, 76, 4), (36, 79, 4), (40, 83, 8),
    (48, 81, 12), (60, 79, 2), (62, 76, 2),
    (64, 77, 4), (68, 76, 4), (72, 74, 4), (76, 77, 4),
    (80, 79, 6), (86, 77, 2), (88, 74, 8),
    (96, 76, 4), (100, 79, 4), (104, 84, 8),
    (112, 83, 8), (120, 80, 4), (124, 76, 4),
]


def section(chords, melody, walking):
    steps = 16 * len(chords)
    rows = [[0] * 6 for _ in range(steps)]
    for bar, (root, chord) in enumerate(chords):
        base = bar * 16
        for s in range(16):
            if walking:
                # Bass: steady eighths on the root, a fifth before the next bar.
                if s % 2 == 0:
                    rows[base + s][0] = root + (7 if s == 14 else 0)
                elif s % 4 == 3:
                    rows[base + s][0] = 1
            else:
                # Bass: eighth notes, the octave jump on the off-beats.
                if s % 2 == 0:
                    rows[base + s][0] = root + (12 if s % 4 == 2 else 0)
                elif s % 4 == 3:
                    rows[base + s][0] = 1
            # Arpeggio: sixteenths over the chord, two octaves.
            pattern = [0, 1, 2, 1, 0, 1, 2, 3]
            i = pattern[s % 8]
            rows[base + s][4] = chord[i % 3] + 12 * (1 + i // 3)
            # Drums: kick on beats 1 and 3, snare on 2 and 4.
            if s % 4 == 0:
                rows[base + s][5] = 1 if s % 8 == 0 else 2
        rows[base][2] = chord[0]
        rows[base][3] = chord[2]
        rows[base + 8][3] = chord[1] + 12
        rows[base + 15][2] = 1
    for start, note, length in melody:
        rows[start][1] = note
        if start + length - 1 < steps and length > 2:
            rows[start + length - 1][1] = rows[start + length - 1][1] or 1
    return rows


def compose():
    return section(CHORDS, MELODY, False) + section(CHORDS_B, MELODY_B, True)


def note_table():
    """FM frequency words (block << 11 | number) for notes 0-127."""
    clock = 7670453
    out = []
    for n in range(128):
        f = 440.0 * 2 ** ((n - 69) / 12)
        fnum, block = 0, 0
        for b in range(8):
            fnum = round(f * 144 * 2 ** 20 / clock / 2 ** (b - 1))
            block = b
            if fnum < 2048:
                break
        if fnum >= 2048:
            fnum = 2047
        out.append((block << 11) | fnum)
    return out


# Instruments: per operator (in the chip's register order: 1, 3, 2, 4)
# detune, multiple, total level, attack, decay 1, decay 2, sustain, release.
def patch(alg, fb, ops):
    regs = []
    for field, pack in ((0x30, lambda o: (o[0] << 4) | o[1]),
                        (0x40, lambda o: o[2]),
                        (0x50, lambda o: o[3]),
                        (0x60, lambda o: o[4]),
                        (0x70, lambda o: o[5]),
                        (0x80, lambda o: (o[6] << 4) | o[7])):
        for o in ops:
            regs.append(pack(o))
    regs.append((fb << 3) | alg)
    return regs


PATCHES = [
    # Bass: a chain of soft modulators over one carrier.
    patch(0, 5, [(0, 0, 0x22, 31, 8, 2, 3, 15), (3, 1, 0x30, 31, 10, 2, 4, 15),
                 (0, 1, 0x26, 31, 9, 3, 3, 15), (0, 1, 0x0E, 31, 6, 2, 2, 9)]),
    # Lead: two modulator/carrier pairs, slightly detuned.
    patch(4, 6, [(1, 1, 0x22, 31, 6, 1, 2, 7), (7, 2, 0x2C, 28, 8, 1, 3, 7),
                 (1, 1, 0x12, 28, 4, 1, 2, 7), (7, 1, 0x16, 26, 3, 1, 2, 7)]),
    # Pad: soft attack, long release.
    patch(4, 3, [(0, 1, 0x2A, 14, 4, 0, 2, 4), (3, 3, 0x36, 14, 5, 0, 3, 4),
                 (0, 1, 0x21, 12, 2, 0, 1, 4), (5, 1, 0x23, 12, 2, 0, 1, 4)]),
    # Pluck for the arpeggio: bright, fast decay.
    patch(4, 4, [(0, 3, 0x24, 31, 14, 4, 6, 8), (0, 7, 0x34, 31, 16, 6, 8, 8),
                 (0, 1, 0x1C, 31, 10, 4, 6, 8), (0, 1, 0x20, 31, 12, 5, 7, 8)]),
]
CHANNEL_PATCH = [0, 1, 2, 2, 3]


def drum_kick(rate):
    n = int(rate * 0.16)
    out = bytearray()
    phase = 0.0
    for i in range(n):
        t = i / rate
        f = 50 + 110 * math.exp(-t * 35)
        phase += 2 * math.pi * f / rate
        v = math.sin(phase) * math.exp(-t * 18) * 0.9
        if i < rate * 0.004:
            v += 0.5 * (1 - i / (rate * 0.004))
        out.append(max(0, min(255, int(128 + 127 * max(-1, min(1, v))))))
    return out


def drum_snare(rate):
    n = int(rate * 0.14)
    rnd = random.Random(3)
    out = bytearray()
    for i in range(n):
        t = i / rate
        tone = math.sin(2 * math.pi * 190 * t) * math.exp(-t * 40)
        noise = (rnd.random() * 2 - 1) * math.exp(-t * 22)
        v = 0.55 * tone + 0.8 * noise
        out.append(max(0, min(255, int(128 + 96 * max(-1, min(1, v))))))
    return out


# ---------------------------------------------------------------------------

def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    tiles = Tiles()
    tiles.put_fixed(0, [[0] * 8 for _ in range(8)])
    # Fonts: tile = ASCII code (transparent), tile = ASCII code + 64 (on the bar).
    for c in range(32, 96):
        tiles.put_fixed(c, glyph_tile(chr(c), 0))
        tiles.put_fixed(c + 64, glyph_tile(chr(c), 3))
    for t in tiles.tiles:
        if t is None:
            continue
    # Register the fixed tiles for sharing only after every slot exists.
    for n in range(len(tiles.tiles)):
        if tiles.tiles[n] is None:
            tiles.tiles[n] = [[0] * 8 for _ in range(8)]

    equ = {}
    # Sprites first, so their patterns stay consecutive.
    equ["TILE_SHIP"] = sprite_patterns(tiles, draw_ship(), 4, 4)
    equ["TILE_ORB_CYAN"] = sprite_patterns(tiles, draw_orb(5, 6, 7), 2, 2)
    equ["TILE_ORB_MAGENTA"] = sprite_patterns(tiles, draw_orb(8, 9, 10), 2, 2)
    equ["TILE_ORB_GOLD"] = sprite_patterns(tiles, draw_orb(11, 12, 13), 2, 2)
    equ["TILE_SHADOW"] = sprite_patterns(tiles, draw_blob(32, 8, 15), 4, 1)
    equ["TILE_GLINT"] = sprite_patterns(tiles, draw_blob(16, 8, 14), 2, 1)

    pb = draw_plane_b()
    pb_wide = [row + row for row in pb]
    plane_b = cut(pb_wide, tiles, 0, 0, 64, 32)
    pa = draw_plane_a_demo()
    plane_a_demo = cut(pa, tiles, 1, 1, 64, 32)
    plane_a_title = draw_plane_a_title(tiles)
    assert len(tiles.tiles) <= 0xC000 // 32, "tiles overflow VRAM below the name tables"

    write("tiles.bin", tiles.blob())
    write("palettes.bin", b"".join(struct.pack(">H", cram_word(c)) for p in PALETTES for c in p))
    write("plane_b.bin", b"".join(struct.pack(">H", w) for w in plane_b))
    write("plane_a_demo.bin", b"".join(struct.pack(">H", w) for w in plane_a_demo))
    write("plane_a_title.bin", b"".join(struct.pack(">H", w) for w in plane_a_title))
    # Sine: 256 entries per turn, amplitude 256.
    write("sine.bin", b"".join(struct.pack(">h", round(256 * math.sin(i * 2 * math.pi / 256)))
                               for i in range(256)))
    # Per-line horizontal speed of plane B, 8.8 pixels per frame, even (the
    # plane wraps seamlessly with the 16-bit clock): clouds, mountains,
    # hills, then the lake faster with every line towards the viewer.
    speeds = []
    for y in range(224):
        if y < 80:
            s = 0.15
        elif y < 128:
            s = 0.3
        elif y < 176:
            s = 0.6
        else:
            s = 0.9 + (y - 176) * 0.045
        speeds.append(int(s * 128) * 2)
    write("line_speed.bin", b"".join(struct.pack(">H", s) for s in speeds))

    # Z80 side.
    rows = compose()
    write("score.bin", bytes(v for row in rows for v in row))
    write("notes.bin", b"".join(struct.pack("<H", w) for w in note_table()))
    write("patches.bin", bytes(v for i in CHANNEL_PATCH for v in PATCHES[i]))
    kick, snare = drum_kick(8000), drum_snare(8000)
    write("kick.bin", bytes(kick))
    write("snare.bin", bytes(snare))

    # Status bar on the window plane: two rows of 40 cells on the bar font;
    # row 1 names the buttons, each dim (palette 3) until held. Bits of the
    # pad byte: 0 up, 1 down, 2 left, 3 right, 4 B, 5 C, 6 A, 7 Start.
    row0 = " VELMORA          FPS 00     SPRITES %2d " % SPRITE_COUNT
    row1 = " PAD  UP DOWN LEFT RIGHT  A  B  C  START"
    labels = [("UP", 0), ("DOWN", 1), ("LEFT", 2), ("RIGHT", 3), ("A ", 6), ("B ", 4),
              ("C ", 5), ("START", 7)]
    bits = [0xFF] * 40
    pos = 5
    for name, bit in labels:
        pos = row1.index(name.strip(), pos)
        for i in range(len(name.strip())):
            bits[pos + i] = bit
        pos += len(name.strip())
    assert len(row0) == 40 and len(row1) == 40
    bar = [(1 << 15) | (2 << 13) | (ord(c) + 64) for c in row0]
    bar += [(1 << 15) | ((3 if bits[i] != 0xFF else 2) << 13) | (ord(c) + 64)
            for i, c in enumerate(row1)]
    write("bar.bin", b"".join(struct.pack(">H", w) for w in bar))
    window = draw_window_title()
    window[0:40] = bar[0:40]
    window[64:104] = bar[40:80]
    write("window.bin", b"".join(struct.pack(">H", w) for w in window))
    write("bar_bits.bin", bytes(bits))
    equ["FPS_COLUMN"] = row0.index("FPS") + 4
    equ["SPRITE_COUNT"] = SPRITE_COUNT

    with open(os.path.join(out, "assets.inc"), "w") as f:
        f.write("| Generated by tools/demo_assets.py: tile numbers and sizes.\n")
        for k, v in equ.items():
            f.write(f"        .equ {k}, {v}\n")
        f.write(f"        .equ TILES_BYTES, {len(tiles.tiles) * 32}\n")
    with open(os.path.join(out, "z80_assets.inc"), "w") as f:
        f.write("; Generated by tools/demo_assets.py.\n")
        f.write(f"SCORE_STEPS: equ {len(rows)}\n")
        f.write(f"TICKS_PER_STEP: equ {TICKS_PER_STEP}\n")
        f.write(f"KICK_LEN: equ {len(kick)}\n")
        f.write(f"SNARE_LEN: equ {len(snare)}\n")
    with open(os.path.join(out, "music.txt"), "w") as f:
        f.write(f"ticks_per_beat {TICKS_PER_STEP * STEPS_PER_BEAT}\n")
        f.write(f"steps {len(rows)}\n")
        f.write(f"tiles {len(tiles.tiles)}\n")


if __name__ == "__main__":
    main()
