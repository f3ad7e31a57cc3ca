// The line renderer: one row of frame_buffer at a time, painted as layers
// over the background colour in a fixed order (plane B, plane A, window,
// sprites; low priority, optional shadow pass, then high priority), so that
// priority is drawing order alone. Reads line_regs, vram and vsram.
#include "video/vdp.h"
#include "video/vdp_memory.h"
#include "machine/machine.h"
#include "machine/report.h"
#include <cstring>

uint8_t frame_buffer[kFrameRows * kFrameWidth];

namespace {
const uint8_t* const vram = vdp_state.vram;
const uint8_t* const R = vdp_state.line_regs;

using namespace vdp_mem;

// Pixels from..to-1 of a pattern row, placed from dst onward; colour 0 is
// transparent.
inline void put_pixels(uint8_t* dst, uint32_t bits, uint32_t palette, bool hflip, int from, int to) {
    if (bits == 0) return;
    if (hflip) bits = flip_row(bits);
    uint8_t pal = static_cast<uint8_t>(palette << 4);
    for (int i = from; i < to; ++i) {
        uint32_t c = (bits >> (28 - 4 * i)) & 15;
        if (c) dst[i - from] = static_cast<uint8_t>(pal | c);
    }
}

int screen_cells() { return (R[12] & 1) ? 40 : 32; }

// Whether a cell row lies in the window's vertical band.
bool in_window_band(int cell_row) {
    int v = R[18] & 0x1F;
    return (R[18] & 0x80) ? cell_row >= v : cell_row < v;
}

// The prohibited mode scrolls by 0 and is reported once per plane per line.
uint32_t hscroll_word(int plane, int line) {
    int entry;
    switch (R[11] & 3) {
    case 0: entry = 0; break;
    case 2: entry = line & ~7; break;
    case 3: entry = line; break;
    default:
        log_message(2, "prohibited HSCR/LSCR");
        return 0;
    }
    return vram_word((R[13] & 0x3F) * 1024u + entry * 4u + plane * 2u);
}

// A plane's cells on one line, read once and drawn in both priority passes
// (what the line shows of a plane does not change between the passes).
struct plane_cell {
    uint32_t bits;      // pattern row, already in screen order
    uint8_t palette;    // palette << 4
    uint8_t priority;
    uint8_t from, to;   // pixels of the cell drawn
    int16_t x;          // screen position of pixel `from`
};
struct plane_cells {
    plane_cell cell[41];
    int count;
};

// Reads plane A or B for a line (Dbl: field line `line` with 16-row cells).
// Fully transparent cells are left out.
template <bool Dbl>
void prepare_plane(int plane, int line, plane_cells* out) {
    out->count = 0;
    const int n = screen_cells();
    const int W = ((R[16] & 3) + 1) * 32;
    const int H = (((R[16] >> 4) & 3) + 1) * 32;
    const uint32_t xmask = 8u * W - 1;
    const uint32_t ymask = Dbl ? 16u * H - 1 : 8u * H - 1;
    const uint32_t base = plane == 0 ? (R[2] & 0x38) * 1024u : (R[4] & 7) * 8192u;
    if (plane == 0 && in_window_band(Dbl ? line >> 4 : line >> 3)) return;
    const uint32_t hs = hscroll_word(plane, Dbl ? line >> 1 : line);
    const uint32_t x0 = ((0u - hs) & 0x3FF) & xmask;
    const int f = static_cast<int>(x0 & 7);
    const bool columns = (R[11] & 4) != 0;
    const uint32_t whole_vs = vsram_word(plane);

    auto cell = [&](uint32_t x, uint32_t vs, int screen_x, int from, int to) {
        uint32_t y = Dbl ? ((line + vs) & ymask & 0x7FF) : ((line + vs) & 0x3FF & ymask);
        uint32_t e = vram_word(base + (((y >> (Dbl ? 4 : 3)) * W + (x >> 3)) * 2));
        uint32_t r = Dbl ? (y & 15) : (y & 7);
        if (e & 0x1000) r = (Dbl ? 15 : 7) - r;
        uint32_t bits = pattern_row((e & 0x7FF) * (Dbl ? 64u : 32u) + r * 4);
        if (bits == 0) return;
        if (e & 0x800) bits = flip_row(bits);
        out->cell[out->count++] = {bits, static_cast<uint8_t>(((e >> 13) & 3) << 4), static_cast<uint8_t>(e >> 15),
                                   static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                   static_cast<int16_t>(screen_x)};
    };

    cell(x0, whole_vs, 0, f, 8);
    for (int k = 0; k < n - 1; ++k) {
        uint32_t vs = columns ? vsram_word(plane + 2 * (k >> 1)) : whole_vs;
        cell((x0 + 8 * (k + 1)) & xmask, vs, 8 - f + 8 * k, 0, 8);
    }
    if (f != 0) {
        int k = n - 1;
        uint32_t vs = columns ? vsram_word(plane + 2 * (k >> 1)) : whole_vs;
        cell((x0 + 8 * n) & xmask, vs, 8 * n - f, 0, f);
    }
}

// The cells of priority p; colour 0 is transparent.
void draw_plane_line(const plane_cells& cells, int p, uint8_t* row) {
    for (int i = 0; i < cells.count; ++i) {
        const plane_cell& c = cells.cell[i];
        if (c.priority != p) continue;
        uint8_t* dst = row + c.x - c.from;
        if (c.from == 0 && c.to == 8) {   // a whole cell: a fixed loop the compiler unrolls
            for (int k = 0; k < 8; ++k) {
                uint32_t colour = (c.bits >> (28 - 4 * k)) & 15;
                dst[k] = colour ? static_cast<uint8_t>(c.palette | colour) : dst[k];
            }
            continue;
        }
        for (int k = c.from; k < c.to; ++k) {
            uint32_t colour = (c.bits >> (28 - 4 * k)) & 15;
            if (colour) dst[k] = static_cast<uint8_t>(c.palette | colour);
        }
    }
}

void draw_window_line(int p, int line, uint8_t* row) {
    const int n = screen_cells();
    const uint32_t base = (R[3] & 0x3E) * 1024u;
    const int row_width = n == 40 ? 64 : 32;
    const bool band = in_window_band(line >> 3);
    const int h = R[17] & 0x1F;
    const bool right = (R[17] & 0x80) != 0;
    for (int i = 0; i < n; ++i) {
        bool inside = band || (right ? (i >> 1) >= h : (i >> 1) < h);
        if (!inside) continue;
        uint32_t e = vram_word(base + ((line >> 3) * row_width + i) * 2);
        if ((e >> 15) != static_cast<uint32_t>(p)) continue;
        uint32_t r = line & 7;
        if (e & 0x1000) r = 7 - r;
        put_pixels(row + 8 * i, pattern_row((e & 0x7FF) * 32 + r * 4), (e >> 13) & 3, (e & 0x800) != 0, 0, 8);
    }
}

void shadow_line(uint8_t* row) {
    for (int x = 0; x < kFrameWidth; ++x) row[x] = static_cast<uint8_t>((row[x] & 0x3F) | 0x80);
}

// The sprites of one line, collected once and drawn in both priority passes
// (the walk depends only on the line, the registers and VRAM).
struct line_sprite {
    uint32_t name;
    int x, y, w, full_w, h;
};
struct sprite_list {
    line_sprite s[20];
    int count;
};

void collect_sprites(int line, bool dbl, sprite_list* list) {
    const int limit = screen_cells() == 40 ? 20 : 16;
    const uint32_t base = (R[5] & 0x7F) * 512u;
    list->count = 0;
    uint32_t index = 0;
    for (int visited = 1;; ++visited) {
        if (list->count >= limit) break;
        // Entries are 8-byte aligned, so all eight bytes lie inside VRAM.
        const uint8_t* e = vram + ((base + index * 8) & 0xFFF8);
        uint32_t yword = (uint32_t{e[0]} << 8) | e[1];
        int y = dbl ? static_cast<int>(yword & 0x3FF) - 256 : static_cast<int>(yword & 0x1FF) - 128;
        uint32_t size = e[2];
        int h = static_cast<int>(size & 3) + 1;
        if (dbl) h *= 2;
        if (y <= line && line < y + 8 * h) {
            line_sprite& s = list->s[list->count++];
            s.name = (uint32_t{e[4]} << 8) | e[5];
            s.x = static_cast<int>(((uint32_t{e[6]} << 8) | e[7]) & 0x1FF) - 128;
            s.y = y;
            s.w = s.full_w = static_cast<int>((size >> 2) & 3) + 1;
            s.h = h;
        }
        uint32_t link = e[3] & 0x7F;
        if (link == 0 || visited == 255) break;
        index = link;
    }
    // Budget of cells per line; x = -128 masks the rest of the line.
    int remaining = screen_cells();
    for (int i = 0; i < list->count; ++i) {
        line_sprite& s = list->s[i];
        if (s.x == -128) {
            s.w = 0;
            list->count = i;
            break;
        }
        if (remaining >= s.w) {
            remaining -= s.w;
        } else {
            s.w = remaining;
            remaining = 0;
        }
    }
}

void draw_sprite_line(const sprite_list& list, int p, int line, bool dbl, uint8_t* row) {
    if (list.count == 0) return;
    const int n8 = screen_cells() * 8;
    const bool shadow_highlight = (R[12] & 8) != 0;
    uint8_t mark[kFrameWidth];
    uint8_t hit = 0;
    std::memset(mark, 0, sizeof mark);
    for (int i = list.count - 1; i >= 0; --i) {
        const line_sprite& s = list.s[i];
        if ((s.name >> 15) != static_cast<uint32_t>(p)) continue;
        const uint32_t pattern = (s.name & 0x7FF) * (dbl ? 64u : 32u);
        const uint32_t palette = (s.name >> 13) & 3;
        const uint8_t pal = static_cast<uint8_t>(palette << 4);
        const bool operators = shadow_highlight && palette == 3;
        const bool hflip = (s.name & 0x800) != 0;
        const int r = (s.name & 0x1000) ? s.y + 8 * s.h - 1 - line : line - s.y;
        for (int j = 0; j < s.w; ++j) {
            int X = s.x + 8 * j;
            if (X <= -8 || X >= n8) continue;
            int from = X < 0 ? -X : 0;
            int to = X > n8 - 8 ? n8 - X : 8;
            int column = hflip ? s.full_w - 1 - j : j;
            uint32_t bits = pattern_row(pattern + (column * 8 * s.h + r) * 4);
            if (bits == 0) continue;
            if (hflip) bits = flip_row(bits);
            auto pixel = [&](int k) {
                uint32_t c = (bits >> (28 - 4 * k)) & 15;
                if (c == 0) return;
                int at = X + k;
                hit |= mark[at];
                mark[at] = 1;
                uint8_t& b = row[at];
                if (operators && c >= 14) b = static_cast<uint8_t>((b & 0x3F) + (c == 14 ? 0x40 : 0x80));
                else b = static_cast<uint8_t>(pal | c);
            };
            if (from == 0 && to == 8) {   // a whole column: a fixed loop the compiler unrolls
                for (int k = 0; k < 8; ++k) pixel(k);
            } else {
                for (int k = from; k < to; ++k) pixel(k);
            }
        }
    }
    if (hit) vdp_state.collision = 1;
}

void render_normal(int line, uint8_t* row) {
    std::memset(row, R[7] & 0x3F, kFrameWidth);
    if ((R[1] & 0x40) == 0) return;
    plane_cells a, b;
    prepare_plane<false>(1, line, &b);
    prepare_plane<false>(0, line, &a);
    sprite_list sprites;
    collect_sprites(line, false, &sprites);
    for (int p = 0; p < 2; ++p) {
        if (p == 1 && (R[12] & 8)) shadow_line(row);
        draw_plane_line(b, p, row);
        draw_plane_line(a, p, row);
        draw_window_line(p, line, row);
        draw_sprite_line(sprites, p, line, false, row);
    }
}

// Field line F of double resolution: no window, no shadow pass.
void render_double(int field_line, uint8_t* row) {
    std::memset(row, R[7] & 0x3F, kFrameWidth);
    plane_cells a, b;
    prepare_plane<true>(1, field_line, &b);
    prepare_plane<true>(0, field_line, &a);
    sprite_list sprites;
    collect_sprites(field_line, true, &sprites);
    for (int p = 0; p < 2; ++p) {
        draw_plane_line(b, p, row);
        draw_plane_line(a, p, row);
        draw_sprite_line(sprites, p, field_line, true, row);
    }
}
}  // namespace

void vdp_render_line(int line) {
    if (whole_frame_render) return;
    if (line < 0 || line >= kFrameRows) return;
    uint8_t* row = frame_buffer + line * kFrameWidth;
    // One field per frame: field line F lands on row F >> 1, which is `line`.
    if ((vdp_state.vdp_regs[12] & 6) == 6) render_double(2 * line + vdp_state.odd_frame, row);
    else render_normal(line, row);
}
