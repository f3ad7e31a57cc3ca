// Reads of the VDP memories shared by the two renderers. Every VRAM address
// is taken modulo 64 KB, so no register or table value reads outside.
#pragma once
#include "base/machine_state.h"

namespace vdp_mem {
inline uint32_t vram_word(uint32_t a) {
    const uint8_t* vram = vdp_state.vram;
    a &= 0xFFFF;
    return (uint32_t{vram[a]} << 8) | vram[(a + 1) & 0xFFFF];
}
// A pattern row: four bytes at a multiple of 4, leftmost pixel in the top nibble.
inline uint32_t pattern_row(uint32_t a) {
    const uint8_t* vram = vdp_state.vram;
    a &= 0xFFFC;
    return (uint32_t{vram[a]} << 24) | (uint32_t{vram[a + 1]} << 16) | (uint32_t{vram[a + 2]} << 8) | vram[a + 3];
}
// Entry `index` (0-79) of VSRAM.
inline uint32_t vsram_word(uint32_t index) {
    return (uint32_t{vdp_state.vsram[2 * index]} << 8) | vdp_state.vsram[2 * index + 1];
}
// The row with its pixels in the opposite order.
inline uint32_t flip_row(uint32_t bits) {
    bits = ((bits & 0x0F0F0F0Fu) << 4) | ((bits >> 4) & 0x0F0F0F0Fu);
    return __builtin_bswap32(bits);
}
}  // namespace vdp_mem
