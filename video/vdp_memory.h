// Reads of the VDP memories shared by the two renderers. Every VRAM address
// is taken modulo 64 KB, so no register or table value reads outside.
#pragma once
#include "base/machine_state.h"
#include <bit>
#include <cstring>

namespace vdp_mem {
inline uint32_t vram_word(uint32_t a) {
    const uint8_t* vram = vdp_state.vram;
    a &= 0xFFFF;
    return (uint32_t{vram[a]} << 8) | vram[(a + 1) & 0xFFFF];
}
// The word at an even address (a name-table entry): one load.
inline uint32_t vram_word_even(uint32_t a) {
    uint16_t w;
    std::memcpy(&w, vdp_state.vram + (a & 0xFFFE), 2);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap16(w);
    return w;
}
// A pattern row: four bytes at a multiple of 4, leftmost pixel in the top nibble.
inline uint32_t pattern_row(uint32_t a) {
    uint32_t row;
    std::memcpy(&row, vdp_state.vram + (a & 0xFFFC), 4);
    if constexpr (std::endian::native == std::endian::little) row = __builtin_bswap32(row);
    return row;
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
