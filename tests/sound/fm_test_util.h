// Helpers shared by the FM tests: a freshly reset chip 0 and register writes
// through the ports, the way the processors make them.
#pragma once
#include "sound/sound.h"
#include "sound/ym2612.h"
#include <vector>

// The chip's own rate: 7,670,442 Hz / 144.
inline constexpr int kFmRate = 7670442 / 144;

// Chip 0 reset, with the plain DAC unless ladder (the exact 9-bit levels
// are easier to read without the ladder's steps).
inline fm_chip& fm_fresh_chip(bool ladder = false) {
    if (ym2612_chip_count() == 0) ym2612_init(3, 7670442, 7670442 / 144);
    sound_stop();   // driven directly, not by the machine's clock
    ym2612_set_ladder(ladder);
    ym2612_reset(0);
    return *ym2612_chip(0);
}

// Register r of bank 0 (r < 0x100) or bank 1 (r >= 0x100).
inline void fm_reg(int r, int value) {
    int port = (r & 0x100) ? 2 : 0;
    ym2612_write(0, port, r & 0xFF);
    ym2612_write(0, port + 1, value);
}

// Renders n samples one call at a time (so timer B steps every sample).
inline void fm_run_single(int n) {
    int16_t l, r;
    for (int i = 0; i < n; ++i) ym2612_update(0, &l, &r, 1);
}

struct fm_stereo {
    std::vector<int16_t> left, right;
};
inline fm_stereo fm_render(int n) {
    fm_stereo s{std::vector<int16_t>(n), std::vector<int16_t>(n)};
    ym2612_update(0, s.left.data(), s.right.data(), n);
    return s;
}

// Channel c (0-5) on algorithm 7 with only operator 4 audible: multiple 1,
// full attack, no decay, sustain at full level, release rate rr; a key code
// from block and fnum.
inline void fm_single_operator_voice(int c, int block, int fnum, int pan_bits, int rr = 15) {
    int base = c < 3 ? 0 : 0x100;
    int ch = c % 3;
    fm_reg(base + 0xB0 + ch, 0x07);                 // algorithm 7, no feedback
    fm_reg(base + 0xB4 + ch, pan_bits);
    for (int slot = 0; slot < 4; ++slot) {
        int off = base + ch + 4 * slot;
        fm_reg(off + 0x30, 0x01);                   // multiple 1
        fm_reg(off + 0x40, slot == 3 ? 0x00 : 0x7F);  // only operator 4 (slot 3) audible
        fm_reg(off + 0x50, 0x1F);                   // attack rate 31
        fm_reg(off + 0x60, 0x00);
        fm_reg(off + 0x70, 0x00);
        fm_reg(off + 0x80, 0x00 | rr);              // sustain level 0
    }
    fm_reg(base + 0xA4 + ch, ((block & 7) << 3) | ((fnum >> 8) & 7));
    fm_reg(base + 0xA0 + ch, fnum & 0xFF);
}

inline void fm_key(int c, int op_bits) {
    int code = c < 3 ? c : (c - 3) | 4;
    fm_reg(0x28, (op_bits << 4) | code);
}
