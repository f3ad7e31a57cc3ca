// The whole-frame renderer: the picture drawn once per shown frame, cell by
// cell, from the registers as the last line left them. No window, no
// per-line sprite limits, no collision; the sprite list is walked
// recursively up to 80 entries. Cells are drawn whole; bytes that would fall
// outside the buffer (240 rows of `stride` bytes) are dropped.
#include "video/vdp.h"
#include "video/vdp_memory.h"
#include "base/machine_state.h"
#include "base/report.h"
#include "m68000/cpu68k.h"
#include <cstring>

namespace {
using namespace vdp_mem;
// Reads the latched copy of the registers that vdp_latch_line_regs fills, not the live vdp_regs.
const uint8_t* const R = vdp_state.line_regs;

struct frame_target {
    uint8_t* fb;
    int stride;
    long size;   // bytes of the buffer: 240 rows
};

// Kind bits: 0 horizontal flip, 1 vertical flip, 2 sprite operators.
void plot_cell(const frame_target& t, uint32_t pattern, uint32_t palette, int kind, long position) {
    // Bit 1 of kind (value 2) flips vertically by reading row 7-r; each pattern row is 4 bytes, so
    // a cell is 32.
    for (int r = 0; r < 8; ++r) {
        uint32_t bits = pattern_row(pattern + 4u * ((kind & 2) ? 7 - r : r));
        if (bits == 0) continue;
        if (kind & 1) bits = flip_row(bits);
        long row = position + static_cast<long>(r) * t.stride;
        for (int px = 0; px < 8; ++px) {
            uint32_t c = (bits >> (28 - 4 * px)) & 15;
            long at = row + px;
            if (c == 0 || at < 0 || at >= t.size) continue;
            uint8_t& b = t.fb[at];
            // Operator colours keep the pixel's colour index beneath: palette 3 colour 14 sets bit
            // 6, colour 15 sets bit 7, the same bit shadow_frame uses.
            if ((kind & 4) && palette == 3 && c == 14) b = static_cast<uint8_t>((b & 0x3F) + 0x40);
            else if ((kind & 4) && palette == 3 && c == 15) b = static_cast<uint8_t>((b & 0x3F) + 0x80);
            else b = static_cast<uint8_t>((palette << 4) | c);
        }
    }
}

void draw_plane_frame(int plane, int p, const frame_target& t) {
    // One extra column (i == n) covers the partial cell left by fine horizontal scroll.
    const int n = (R[12] & 1) ? 40 : 32;
    const int W = ((R[16] & 3) + 1) * 32;
    const int H = (((R[16] >> 4) & 3) + 1) * 32;
    const uint32_t xmask = 8u * W - 1, ymask = 8u * H - 1;
    // Example: R[2] = 0x30 puts plane 0's name table at 0xC000.
    const uint32_t base = plane == 0 ? (R[2] & 0x38) * 1024u : (R[4] & 7) * 8192u;
    const uint32_t hs_table = (R[13] & 0x3F) * 1024u;
    for (int i = 0; i <= n; ++i) {
        uint32_t vs;
        // With column scroll each VSRAM pair serves two cells, plane selecting its word; the extra
        // column reuses the pair before the last, e.g. n = 40, i = 40 reads entry plane + 38.
        if (R[11] & 4) vs = vsram_word(plane + (i < n ? (i & ~1) : ((i - 2) & ~1)));
        else vs = vsram_word(plane);
        vs &= 0x3FF;
        uint32_t y = vs;
        for (int j = 0; j <= 28; ++j) {
            int entry_line = 0;
            switch (R[11] & 3) {
            case 0: break;
            case 1: log_message(2, "prohibited HSCR/LSCR"); break;
            default: entry_line = j < 28 ? 8 * j : 208; break;
            }
            uint32_t hs = vram_word(hs_table + entry_line * 4u + plane * 2u);
            // Example: hs = 3 gives x = 1021 + 8i before wrapping to the plane width.
            uint32_t x = (((0u - hs) & 0x3FF) + 8u * i) & xmask;
            y &= ymask;
            uint32_t e = vram_word(base + ((y >> 3) * W + (x >> 3)) * 2);
            // Bit 15 is priority: a cell is drawn only in the pass with the same p.
            if ((e >> 15) == static_cast<uint32_t>(p)) {
                // Fine scroll shifts the cell up by vs & 7 and left by x & 7, so positions can be
                // negative.
                long row = 8L * j - static_cast<long>(vs & 7);
                long col = 8L * i - static_cast<long>(x & 7);
                // Flip bits 11-12 become kind bits 0-1; palette is bits 13-14.
                plot_cell(t, (e & 0x7FF) * 32, (e >> 13) & 3, (e >> 11) & 3, row * t.stride + col);
            }
            y += 8;
        }
    }
}

// The link is followed before this entry is drawn, so entries earlier in the list are drawn last
// and cover later ones; depth stops the walk after 80.
void draw_sprite_entry(int p, const frame_target& t, int depth, uint32_t table, uint32_t entry) {
    if (depth > 80) {
        log_message(3, "%08X [VDP] Maximum of 80 sprites exceeded", cpu68k_pc());
        return;
    }
    uint32_t e = table + entry;
    int x = static_cast<int>(vram_word(e + 6) & 0x1FF) - 128;
    int y = static_cast<int>(vram_word(e) & 0x3FF) - 128;
    uint32_t size = vdp_state.vram[(e + 2) & 0xFFFF];
    int h = static_cast<int>(size & 3) + 1;
    int w = static_cast<int>((size >> 2) & 3) + 1;
    uint32_t link = vdp_state.vram[(e + 3) & 0xFFFF] & 0x7F;
    uint32_t name = vram_word(e + 4);
    if (link != 0) draw_sprite_entry(p, t, depth + 1, table, link * 8);
    // Rejects sprites of the other priority or wholly outside 320×240.
    if ((name >> 15) != static_cast<uint32_t>(p) || y >= 240 || x >= 320 || y + 8 * h <= 0 || x + 8 * w <= 0) return;
    const bool hflip = (name & 0x800) != 0, vflip = (name & 0x1000) != 0;
    for (int r = 0; r < h; ++r) {
        int Y = y + 8 * r;
        if (Y < -7 || Y >= 240) continue;
        for (int q = 0; q < w; ++q) {
            int X = x + 8 * q;
            if (X < -7 || X >= 320) continue;
            // Sprite cells run down each column first: w = 2, h = 3, q = 1, r = 2 with no flip
            // gives k = 5.
            int k = (hflip ? w - 1 - q : q) * h + (vflip ? h - 1 - r : r);
            plot_cell(t, ((name & 0x7FF) + k) * 32, (name >> 13) & 3, static_cast<int>(((name >> 11) & 3) | 4),
                      static_cast<long>(Y) * t.stride + X);
        }
    }
}

void draw_sprites_frame(int p, const frame_target& t) {
    draw_sprite_entry(p, t, 1, (R[5] & 0x7F) * 512u, 0);
}

// Sets bit 7 on every pixel drawn so far; the high-priority layers drawn afterwards overwrite it
// with unshadowed values.
void shadow_frame(const frame_target& t, int rows) {
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = t.fb + static_cast<long>(y) * t.stride;
        for (int x = 0; x < kFrameWidth; ++x) row[x] = static_cast<uint8_t>((row[x] & 0x3F) | 0x80);
    }
}
}  // namespace

void vdp_render_frame(uint8_t* fb, int stride) {
    if (stride < kFrameWidth) return;   // rows must hold the 320 bytes written
    frame_target t{fb, stride, static_cast<long>(kFrameLines) * stride};
    // Only the active rows get the background colour; rows past 224 keep their old bytes when bit
    // 3 is clear.
    const int rows = (R[1] & 8) ? 240 : 224;
    for (int y = 0; y < rows; ++y) std::memset(fb + static_cast<long>(y) * stride, R[7] & 0x3F, kFrameWidth);
    // With the display disabled only the background colour is drawn.
    if ((R[1] & 0x40) == 0) return;
    draw_plane_frame(1, 0, t);
    draw_plane_frame(0, 0, t);
    draw_sprites_frame(0, t);
    if (R[12] & 8) shadow_frame(t, rows);
    draw_plane_frame(1, 1, t);
    draw_plane_frame(0, 1, t);
    draw_sprites_frame(1, t);
}
