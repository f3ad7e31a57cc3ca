// The console's colours (see colours.h).
#include "present/colours.h"

namespace {
// The console's output levels: one non-linear 15-step ramp (255 = full
// scale) holds all three intensities of a 3-bit component v: normal is step
// 2v, shadow step v, highlight step v + 7.
constexpr uint8_t kLevels[15] = {0, 29, 52, 70, 87, 101, 116, 130, 144, 158, 172, 187, 206, 228, 255};

// An 8-bit level in n bits, rounded to nearest.
constexpr uint32_t scale_level(uint32_t level, uint32_t max) { return (level * max + 127) / 255; }

// A colour from three ramp steps in a display of the given depth.
uint32_t pack_colour(int bits, int r, int g, int b) {
    const uint32_t R8 = kLevels[r], G8 = kLevels[g], B8 = kLevels[b];
    if (bits <= 15) return (scale_level(R8, 31) << 10) | (scale_level(G8, 31) << 5) | scale_level(B8, 31);
    if (bits == 16) return (scale_level(R8, 31) << 11) | (scale_level(G8, 63) << 5) | scale_level(B8, 31);
    return (R8 << 16) | (G8 << 8) | B8;
}
}  // namespace

bool colour_forms(int bits, uint32_t hi, uint32_t lo, uint32_t* normal, uint32_t* highlight, uint32_t* shadow) {
    if (bits > 32) return false;
    const int r = (lo >> 1) & 7, g = (lo >> 5) & 7, b = (hi >> 1) & 7;
    *normal = pack_colour(bits, 2 * r, 2 * g, 2 * b);
    *shadow = pack_colour(bits, r, g, b);
    *highlight = pack_colour(bits, r + 7, g + 7, b + 7);
    return true;
}

void colour_table_from_cram(int bits, const uint8_t* cram, uint32_t table[192]) {
    for (int i = 0; i < 64; ++i)
        colour_forms(bits, cram[2 * i], cram[2 * i + 1], &table[i], &table[64 + i], &table[128 + i]);
}
