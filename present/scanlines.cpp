// Scanlines (see scanlines.h).
#include "present/scanlines.h"
#include <cstring>

namespace {
// Each channel at half its level, in the surface's pixel format.
void darken_row(uint8_t* row, int width, int bits) {
    switch (bits) {
    case 15: case 16: {
        const uint16_t keep = bits == 15 ? 0x3DEF : 0x7BEF;   // each channel's top bit cleared after the shift
        for (int x = 0; x < width; ++x) {
            uint16_t p;
            std::memcpy(&p, row + 2 * x, 2);
            p = static_cast<uint16_t>((p >> 1) & keep);
            std::memcpy(row + 2 * x, &p, 2);
        }
        break;
    }
    case 24:
        for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint8_t>(row[i] >> 1);
        break;
    case 32:
        for (int x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            p = (p >> 1) & 0x007F7F7Fu;
            std::memcpy(row + 4 * x, &p, 4);
        }
        break;
    default:
        break;
    }
}
}  // namespace

int scanlines_factor(int rows_on_screen, int rows) {
    if (rows <= 0 || rows_on_screen % rows != 0) return 1;
    const int k = rows_on_screen / rows;
    return k >= 2 && rows * k <= kScanlineRows ? k : 1;
}

void scanlines_expand(uint8_t* pixels, int pitch, int width, int rows, int bits, int factor) {
    if (factor < 2 || pixels == nullptr) return;
    const int bytes = bits == 24 ? 3 : bits == 32 ? 4 : 2;
    const size_t row_bytes = static_cast<size_t>(width) * bytes;
    // From the bottom up: a row's copies all lie at or below it, so no row is
    // written over before it is read.
    for (int y = rows - 1; y >= 0; --y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        for (int c = factor - 1; c >= 0; --c) {
            uint8_t* dst = pixels + static_cast<size_t>(y * factor + c) * pitch;
            if (dst != src) std::memmove(dst, src, row_bytes);
        }
        darken_row(pixels + static_cast<size_t>(y * factor + factor - 1) * pitch, width, bits);
    }
}
