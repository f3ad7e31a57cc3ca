// The line renderer: one row of frame_buffer at a time. Planes B and A (or
// the window, which replaces plane A where it is open) are painted as layers
// over the background colour, low priority then high, so that priority among
// the planes is drawing order alone. The sprites of the line are first
// resolved into one pixel per position (the first opaque pixel in list
// order wins, whatever its priority), which is then placed in the low or the
// high pass by its own priority bit. With shadow/highlight on, each pixel's
// intensity follows from the planes' priority bits and the sprite operators
// in a last pass. Reads line_regs, vram, vsram and the sprite attribute cache.
#include "video/vdp.h"
#include "video/vdp_memory.h"
#include "base/machine_state.h"
#include "base/report.h"
#include <array>
#include <bit>
#include <cstring>

uint8_t frame_buffer[kFrameRows * kFrameWidth];
int whole_frame_render = 0;

int vdp_active_lines() { return (machine.model.pal && (vdp_state.vdp_regs[1] & 8)) ? 240 : 224; }

bool vdp_double_resolution() { return (vdp_state.vdp_regs[12] & 6) == 6; }

namespace {
const uint8_t* const vram = vdp_state.vram;
const uint8_t* const R = vdp_state.line_regs;

using namespace vdp_mem;

// Eight pixels at once: a pattern row spread to one byte a pixel, in
// screen order (the first pixel at the lowest address), and byte masks.
constexpr std::array<uint16_t, 256> kNibblePairs = [] {
    std::array<uint16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<uint16_t>((b >> 4) | ((b & 15) << 8));
    return t;
}();
constexpr uint64_t kBytes01 = 0x0101010101010101ull, kBytes7F = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kBytes80 = 0x8080808080808080ull;

uint64_t row_bytes(uint32_t bits) {
    uint64_t v = kNibblePairs[bits >> 24] | uint64_t{kNibblePairs[(bits >> 16) & 0xFF]} << 16 |
                 uint64_t{kNibblePairs[(bits >> 8) & 0xFF]} << 32 | uint64_t{kNibblePairs[bits & 0xFF]} << 48;
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}
// 0xFF in every byte of v that is not 0.
uint64_t nonzero_bytes(uint64_t v) { return (((((v & kBytes7F) + kBytes7F) | v) & kBytes80) >> 7) * 0xFF; }
uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Bit of a frame-buffer byte that marks, until the shadow/highlight pass,
// a pixel painted by a high-priority plane cell.
constexpr uint8_t kHighPlane = 0x40;

int screen_cells() { return (R[12] & 1) ? 40 : 32; }

// Whether a cell row lies in the window's vertical band.
bool in_window_band(int cell_row) {
    int v = R[18] & 0x1F;
    return (R[18] & 0x80) ? cell_row >= v : cell_row < v;
}

// The screen pixels [lo, hi) of a line outside the vertical band that the
// window's columns leave to plane A.
void plane_a_span(int* lo, int* hi) {
    const int n8 = screen_cells() * 8;
    const int edge = (R[17] & 0x1F) * 16;
    if (R[17] & 0x80) {
        *lo = 0;
        *hi = edge < n8 ? edge : n8;
    } else {
        *lo = edge < n8 ? edge : n8;
        *hi = n8;
    }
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
    int first, count;   // the cells drawn: [first, count)
};

// Reads plane A or B for a line (Dbl: field line `line` with 16-row cells).
// Fully transparent cells are left out; with SH the pixels of every
// high-priority cell, transparent or not, are marked in prio.
template <bool Dbl, bool SH>
void prepare_plane(int plane, int line, plane_cells* out, uint8_t* prio) {
    out->first = out->count = 0;
    const int n = screen_cells();
    const int W = ((R[16] & 3) + 1) * 32;
    const int H = (((R[16] >> 4) & 3) + 1) * 32;
    const uint32_t xmask = 8u * W - 1;
    const uint32_t ymask = Dbl ? 16u * H - 1 : 8u * H - 1;
    const uint32_t base = plane == 0 ? (R[2] & 0x38) * 1024u : (R[4] & 7) * 8192u;
    const uint32_t hs = hscroll_word(plane, Dbl ? line >> 1 : line);
    const uint32_t x0 = ((0u - hs) & 0x3FF) & xmask;
    const int f = static_cast<int>(x0 & 7);
    const bool columns = (R[11] & 4) != 0;
    const uint32_t whole_vs = vsram_word(plane);

    // The cell's entry e, on fine row yfine of its cell row: its pattern row
    // recorded unless it is transparent.
    plane_cell* const cells = out->cell;
    int count = 0;
    auto emit = [&](uint32_t e, uint32_t yfine, int screen_x, int from, int to) {
        if (SH && (e & 0x8000)) std::memset(prio + screen_x, 1, static_cast<size_t>(to - from));
        const uint32_t r = (e & 0x1000) ? (Dbl ? 15 : 7) - yfine : yfine;
        uint32_t bits = pattern_row((e & 0x7FF) * (Dbl ? 64u : 32u) + r * 4);
        if (bits == 0) return;
        if (e & 0x800) bits = flip_row(bits);
        cells[count++] = {bits, static_cast<uint8_t>(((e >> 13) & 3) << 4), static_cast<uint8_t>(e >> 15),
                          static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<int16_t>(screen_x)};
    };
    // The address of the name table's row for vertical scroll vs, and the
    // fine row within its cells.
    auto name_row = [&](uint32_t vs, uint32_t* yfine) {
        const uint32_t y = Dbl ? ((line + vs) & ymask & 0x7FF) : ((line + vs) & 0x3FF & ymask);
        *yfine = Dbl ? (y & 15) : (y & 7);
        return base + (y >> (Dbl ? 4 : 3)) * W * 2;
    };
    if (!columns) {
        // One vertical scroll for the line: one name-table row.
        uint32_t yfine;
        const uint32_t row = name_row(whole_vs, &yfine);
        emit(vram_word_even(row + (x0 >> 3) * 2), yfine, 0, f, 8);
        for (int k = 0; k < n - 1; ++k)
            emit(vram_word_even(row + (((x0 + 8 * (k + 1)) & xmask) >> 3) * 2), yfine, 8 - f + 8 * k, 0, 8);
        if (f != 0) emit(vram_word_even(row + (((x0 + 8 * n) & xmask) >> 3) * 2), yfine, 8 * n - f, 0, f);
        out->count = count;
        return;
    }
    auto cell = [&](uint32_t x, uint32_t vs, int screen_x, int from, int to) {
        uint32_t yfine;
        const uint32_t row = name_row(vs, &yfine);
        emit(vram_word_even(row + (x >> 3) * 2), yfine, screen_x, from, to);
    };
    cell(x0, whole_vs, 0, f, 8);
    for (int k = 0; k < n - 1; ++k) {
        uint32_t vs = vsram_word(plane + 2 * (k >> 1));
        cell((x0 + 8 * (k + 1)) & xmask, vs, 8 - f + 8 * k, 0, 8);
    }
    if (f != 0) {
        int k = n - 1;
        uint32_t vs = vsram_word(plane + 2 * (k >> 1));
        cell((x0 + 8 * n) & xmask, vs, 8 * n - f, 0, f);
    }
    out->count = count;
}

// Keeps plane A's cells to the screen pixels [lo, hi) that the window
// leaves it. Cells are in screen order: only the ends change.
void clip_plane(plane_cells* cells, int lo, int hi) {
    int first = cells->first, last = cells->count;
    plane_cell* c = cells->cell;
    while (first < last && c[first].x + (c[first].to - c[first].from) <= lo) ++first;
    while (last > first && c[last - 1].x >= hi) --last;
    if (first < last && c[first].x < lo) {
        c[first].from = static_cast<uint8_t>(c[first].from + (lo - c[first].x));
        c[first].x = static_cast<int16_t>(lo);
    }
    if (first < last && c[last - 1].x + (c[last - 1].to - c[last - 1].from) > hi)
        c[last - 1].to = static_cast<uint8_t>(c[last - 1].from + (hi - c[last - 1].x));
    cells->first = first;
    cells->count = last;
}

// The cells of priority p; colour 0 is transparent. With SH the high pass
// tags its pixels.
template <bool SH>
void draw_plane_line(const plane_cells& cells, int p, uint8_t* row) {
    const uint8_t tag = SH && p ? kHighPlane : 0;
    for (int i = cells.first; i < cells.count; ++i) {
        const plane_cell& c = cells.cell[i];
        if (c.priority != p) continue;
        uint8_t* dst = row + c.x - c.from;
        const uint8_t pal = c.palette | tag;
        if (c.from == 0 && c.to == 8) {   // a whole cell: its opaque pixels over the row
            const uint64_t v = row_bytes(c.bits);
            const uint64_t take = nonzero_bytes(v);
            store8(dst, (load8(dst) & ~take) | ((v | pal * kBytes01) & take));
            continue;
        }
        for (int k = c.from; k < c.to; ++k) {
            uint32_t colour = (c.bits >> (28 - 4 * k)) & 15;
            if (colour) dst[k] = static_cast<uint8_t>(pal | colour);
        }
    }
}

// The window's cells of priority p (Dbl: field line with 16-row cells). With
// SH the high pass marks every high-priority cell's pixels in prio.
template <bool Dbl, bool SH>
void draw_window_line(int p, int line, uint8_t tag, uint8_t* row, uint8_t* prio) {
    const int n = screen_cells();
    const uint32_t base = (R[3] & 0x3E) * 1024u;
    const int row_width = n == 40 ? 64 : 32;
    const int cell_row = Dbl ? line >> 4 : line >> 3;
    const bool band = in_window_band(cell_row);
    const int h = R[17] & 0x1F;
    const bool right = (R[17] & 0x80) != 0;
    // The cells the window covers: all in its band, else its columns.
    const int edge = 2 * h < n ? 2 * h : n;
    const int lo = band || !right ? 0 : edge;
    const int hi = band || right ? n : edge;
    for (int i = lo; i < hi; ++i) {
        uint32_t e = vram_word_even(base + (cell_row * row_width + i) * 2);
        if ((e >> 15) != static_cast<uint32_t>(p)) continue;
        if (SH && p == 1) std::memset(prio + 8 * i, 1, 8);
        uint32_t r = Dbl ? (line & 15) : (line & 7);
        if (e & 0x1000) r = (Dbl ? 15 : 7) - r;
        uint32_t bits = pattern_row((e & 0x7FF) * (Dbl ? 64u : 32u) + r * 4);
        if (bits == 0) continue;
        if (e & 0x800) bits = flip_row(bits);
        const uint8_t pal = static_cast<uint8_t>((((e >> 13) & 3) << 4) | tag);
        uint8_t* dst = row + 8 * i;
        for (int k = 0; k < 8; ++k) {
            uint32_t colour = (bits >> (28 - 4 * k)) & 15;
            if (colour) dst[k] = static_cast<uint8_t>(pal | colour);
        }
    }
}

// The sprites of one line in list order, as many as the line can take.
struct line_sprite {
    uint32_t name;
    int x, y, w, full_w, h;
};
struct sprite_list {
    line_sprite s[20];
    int count;
};

// Walks the list through the attribute cache (y, size, link) and VRAM (name,
// x): at most 80 entries in 40-cell mode, 64 in 32-cell mode, and 20 or 16
// sprites on the line, whose pixels share a budget of 320 or 256. A mask
// sprite (x = 0, screen x -128) hides the sprites after it, but only once a
// sprite at another x has been found on the line, or when the line before
// ran out of pixels; masked sprites still count. Records whether this line
// ran out of pixels, and sets the status's sprite overflow when one more
// sprite than the limit lies on it.
void collect_sprites(int line, bool dbl, sprite_list* list) {
    const bool h40 = (R[12] & 1) != 0;
    const int limit = h40 ? 20 : 16;
    const uint32_t total = h40 ? 80 : 64;
    const uint32_t base = vdp_sprite_table(R[5], h40);
    const uint8_t* cache = vdp_state.sat_cache;
    list->count = 0;
    int on_line = 0, remaining = h40 ? 40 : 32;   // cells of pixels
    bool found_other = false, masked = false, overflow = false;
    uint32_t index = 0;
    for (uint32_t visited = 1;; ++visited) {
        const uint8_t* c = cache + index * 4;
        uint32_t yword = (uint32_t{c[0]} << 8) | c[1];
        int y = dbl ? static_cast<int>(yword & 0x3FF) - 256 : static_cast<int>(yword & 0x1FF) - 128;
        uint32_t size = c[2];
        int h = static_cast<int>(size & 3) + 1;
        if (dbl) h *= 2;
        if (y <= line && line < y + 8 * h) {
            if (on_line == limit) {   // one sprite more than the line shows
                vdp_state.sprite_overflow = 1;
                break;
            }
            if (remaining == 0) {   // no pixels left: nothing after shows
                overflow = true;
                break;
            }
            // Entries are 8-byte aligned, so all eight bytes lie inside VRAM.
            const uint8_t* e = vram + ((base + index * 8) & 0xFFF8);
            int x = static_cast<int>(((uint32_t{e[6]} << 8) | e[7]) & 0x1FF) - 128;
            if (x == -128) {
                if (found_other || vdp_state.sprite_dot_overflow) masked = true;
            } else {
                found_other = true;
            }
            int w = static_cast<int>((size >> 2) & 3) + 1;
            const int full_w = w;
            if (remaining >= w) {
                remaining -= w;
            } else {
                overflow = true;
                w = remaining;
                remaining = 0;
            }
            if (!masked) list->s[list->count++] = {(uint32_t{e[4]} << 8) | e[5], x, y, w, full_w, h};
            ++on_line;   // past the limit, later sprites cannot show on this line
        }
        uint32_t link = c[3] & 0x7F;
        if (link == 0 || link >= total || visited == total) break;
        index = link;
    }
    vdp_state.sprite_dot_overflow = overflow;
}

// The line's sprite pixels, one per position: colour index in bits 0-5,
// the sprite's priority in bit 7, 0 where no sprite is opaque.
struct sprite_pixels {
    uint8_t px[kFrameWidth];
    int lo, hi;        // positions outside [lo, hi) hold 0
    bool any[2];       // pixels of each priority
};

// The first sprite in the list takes a position; a later opaque pixel there
// is a collision and is not shown. Direct: the pixels go straight into the
// row (all sprites of the line share one priority), marked in px.
template <bool Direct>
void place_sprites(const sprite_list& list, int line, bool dbl, sprite_pixels* out, uint8_t* row) {
    out->lo = kFrameWidth;
    out->hi = 0;
    out->any[0] = out->any[1] = false;
    const int n8 = screen_cells() * 8;
    uint8_t* px = out->px;
    uint8_t hit = 0;
    bool cleared = false;
    for (int i = 0; i < list.count; ++i) {
        const line_sprite& s = list.s[i];
        if (s.w == 0) continue;
        const uint32_t pattern = (s.name & 0x7FF) * (dbl ? 64u : 32u);
        const uint8_t tag = static_cast<uint8_t>((((s.name >> 13) & 3) << 4) | ((s.name >> 8) & 0x80));
        const uint8_t pal = tag & 0x30;
        const bool hflip = (s.name & 0x800) != 0;
        const int r = (s.name & 0x1000) ? s.y + 8 * s.h - 1 - line : line - s.y;
        bool drawn = false;
        for (int j = 0; j < s.w; ++j) {
            int X = s.x + 8 * j;
            if (X <= -8 || X >= n8) continue;
            int from = X < 0 ? -X : 0;
            int to = X > n8 - 8 ? n8 - X : 8;
            int column = hflip ? s.full_w - 1 - j : j;
            uint32_t bits = pattern_row(pattern + (column * 8 * s.h + r) * 4);
            if (bits == 0) continue;
            if (!cleared) {
                std::memset(px, 0, kFrameWidth);
                cleared = true;
            }
            if (hflip) bits = flip_row(bits);
            auto pixel = [&](int k) {
                uint32_t c = (bits >> (28 - 4 * k)) & 15;
                if (c == 0) return;
                uint8_t& b = px[X + k];
                hit |= b;
                if (b != 0) return;
                if (Direct) {
                    b = 1;
                    row[X + k] = static_cast<uint8_t>(pal | c);
                } else {
                    b = static_cast<uint8_t>(tag | c);
                }
            };
            if (from == 0 && to == 8) {   // a whole column: eight positions at once
                const uint64_t v = row_bytes(bits);
                const uint64_t opaque = nonzero_bytes(v);
                const uint64_t held = load8(px + X);
                const uint64_t taken = nonzero_bytes(held);
                if (opaque & taken) hit = 1;
                const uint64_t take = opaque & ~taken;
                if (Direct) {
                    store8(px + X, held | (take & kBytes01));
                    store8(row + X, (load8(row + X) & ~take) | ((v | pal * kBytes01) & take));
                } else {
                    store8(px + X, held | ((v | tag * kBytes01) & take));
                }
            } else {
                for (int k = from; k < to; ++k) pixel(k);
            }
            if (!Direct) {
                if (X + from < out->lo) out->lo = X + from;
                if (X + to > out->hi) out->hi = X + to;
            }
            drawn = true;
        }
        if (drawn) out->any[tag >> 7] = true;
    }
    if (hit) vdp_state.collision = 1;
}

void resolve_sprites(const sprite_list& list, int line, bool dbl, sprite_pixels* out) {
    place_sprites<false>(list, line, dbl, out, nullptr);
}

void draw_sprites_direct(const sprite_list& list, int line, bool dbl, uint8_t* row) {
    sprite_pixels marks;
    place_sprites<true>(list, line, dbl, &marks, row);
}

// The sprite pixels of priority p over the row, eight at a time: a byte
// mask of the positions that take a pixel selects between row and sprites.
void draw_sprite_line(const sprite_pixels& sp, int p, uint8_t* row) {
    if (!sp.any[p]) return;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull;
    constexpr uint64_t kColour = 0x3F3F3F3F3F3F3F3Full;
    for (int x = sp.lo & ~7; x < sp.hi; x += 8) {
        uint64_t v;
        std::memcpy(&v, sp.px + x, 8);
        if (v == 0) continue;
        // Bytes are 0, a low pixel (0x01-0x3F) or a high one (0x81-0xBF).
        uint64_t take = p ? (v & kTop) : (((v & kLow7) + kLow7) & ~v & kTop);
        if (take == 0) continue;
        uint64_t m = (take >> 7) * 0xFF;
        uint64_t r;
        std::memcpy(&r, row + x, 8);
        r = (r & ~m) | (v & kColour & m);
        std::memcpy(row + x, &r, 8);
    }
}

// Shadow/highlight: the planes are painted (high-priority plane pixels
// tagged), prio marks where either plane's cell has priority. A pixel is
// normal where prio is marked or a high-priority sprite pixel lies, else
// shadowed. Sprite colours 14 and 15 of palette 3 are operators: not drawn,
// they highlight (shadowed becomes normal) or shadow what is beneath, but
// not a high-priority plane pixel over a low-priority operator. Other sprite
// colour 14 is never shadowed.
void shadow_highlight(uint8_t* row, const uint8_t* prio, const sprite_pixels* sp, int n8) {
    for (int x = 0; x < n8; ++x) {
        const uint8_t b = row[x];
        const uint8_t colour = b & 0x3F;
        const bool normal = prio[x] != 0;
        const uint8_t s = (sp != nullptr && x >= sp->lo && x < sp->hi) ? sp->px[x] : 0;
        uint8_t out;
        if (s == 0) {
            out = normal ? colour : static_cast<uint8_t>(colour | 0x80);
        } else {
            const bool high = (s & 0x80) != 0;
            const uint8_t sc = s & 0x3F;
            if (sc >= 0x3E) {
                const bool lit = normal || high;
                // An operator beneath a high-priority plane pixel changes nothing.
                const bool beneath = !high && (b & kHighPlane) != 0;
                out = sc == 0x3F && !beneath ? static_cast<uint8_t>(colour | 0x80)
                                             : static_cast<uint8_t>(colour | (lit && !beneath ? 0x40 : 0));
            } else if (high || (b & kHighPlane) == 0) {
                out = (normal || high || (sc & 15) == 14) ? sc : static_cast<uint8_t>(sc | 0x80);
            } else {
                out = colour;   // a high-priority plane pixel: normal
            }
        }
        row[x] = out;
    }
}

template <bool Dbl>
void render(int line, uint8_t* row) {
    std::memset(row, R[7] & 0x3F, kFrameWidth);
    if ((R[1] & 0x40) == 0) {
        vdp_state.sprite_dot_overflow = 0;   // no sprite is processed with the display off
        return;
    }
    const bool sh = (R[12] & 8) != 0;
    const int n8 = screen_cells() * 8;
    // Plane A is absent where the window is open: on the whole line in the
    // window's vertical band, else in the window's columns.
    int lo = 0, hi = 0;
    if (!in_window_band(Dbl ? line >> 4 : line >> 3)) plane_a_span(&lo, &hi);
    const bool whole_a = lo == 0 && hi == n8;
    plane_cells a, b;
    a.first = a.count = 0;
    sprite_list sprites;
    sprite_pixels sp;
    if (sh) {
        uint8_t prio[kFrameWidth];
        std::memset(prio, 0, sizeof prio);
        if (lo < hi) {
            prepare_plane<Dbl, true>(0, line, &a, prio);
            if (!whole_a) {
                clip_plane(&a, lo, hi);
                std::memset(prio, 0, static_cast<size_t>(lo));
                std::memset(prio + hi, 0, static_cast<size_t>(kFrameWidth - hi));
            }
        }
        prepare_plane<Dbl, true>(1, line, &b, prio);
        collect_sprites(line, Dbl, &sprites);
        const bool any_sprites = sprites.count != 0;
        if (any_sprites) resolve_sprites(sprites, line, Dbl, &sp);
        for (int p = 0; p < 2; ++p) {
            draw_plane_line<true>(b, p, row);
            draw_plane_line<true>(a, p, row);
            draw_window_line<Dbl, true>(p, line, p ? kHighPlane : 0, row, prio);
        }
        shadow_highlight(row, prio, any_sprites ? &sp : nullptr, n8);
        return;
    }
    prepare_plane<Dbl, false>(1, line, &b, nullptr);
    if (lo < hi) {
        prepare_plane<Dbl, false>(0, line, &a, nullptr);
        if (!whole_a) clip_plane(&a, lo, hi);
    }
    collect_sprites(line, Dbl, &sprites);
    // Sprites of one priority only: drawn straight into that pass. Mixed:
    // resolved first, so an earlier low sprite hides a later high one.
    uint32_t high = 0, low = 0;
    for (int i = 0; i < sprites.count; ++i) {
        if (sprites.s[i].name & 0x8000) high = 1;
        else low = 1;
    }
    const bool mixed = high && low;
    if (mixed) resolve_sprites(sprites, line, Dbl, &sp);
    for (int p = 0; p < 2; ++p) {
        draw_plane_line<false>(b, p, row);
        draw_plane_line<false>(a, p, row);
        draw_window_line<Dbl, false>(p, line, 0, row, nullptr);
        if (mixed) draw_sprite_line(sp, p, row);
        else if (sprites.count != 0 && (p ? high : low)) draw_sprites_direct(sprites, line, Dbl, row);
    }
}
}  // namespace

void vdp_render_line(int line) {
    if (whole_frame_render) return;
    if (line < 0 || line >= kFrameLines) return;
    if (line == 0) vdp_state.sprite_dot_overflow = 0;   // the line before lay in the blanking
    if (vdp_double_resolution()) {
        const int field_line = 2 * line + (vdp_state.odd_frame & 1);
        render<true>(field_line, frame_buffer + field_line * kFrameWidth);
    } else {
        render<false>(line, frame_buffer + line * kFrameWidth);
    }
}
