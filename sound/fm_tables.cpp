// The FM chip's tables: the quarter-wave log-sine and exponent tables at
// the chip's widths (12-bit log-sine in 1/256 octave steps, 10-bit exponent
// mantissas), the whole-wave and output tables derived from them for the
// synthesis loop, the envelope's increment and shift tables by rate, and the
// detune and key-code tables. Built once, the same on every host (each entry
// is rounded from a double far from a rounding boundary).
#include "sound/ym2612.h"
#include <cmath>

namespace fm {
std::array<uint16_t, 256> log_sine;
std::array<uint16_t, 256> exponent;
std::array<uint16_t, 1024> wave;
std::array<int16_t, 2 * 8192> level;

namespace {
// Rates 4k to 4k+3 (4-47), and 48-51 (52-59 double and quadruple them).
constexpr uint8_t kSlowPattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kFastPattern[4][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}};

constexpr eg_rate_tables make_eg_rates() {
    eg_rate_tables t{};
    for (int r = 0; r < 64; ++r) {
        t.shift[r] = static_cast<uint8_t>(r / 4 < 11 ? 11 - r / 4 : 0);
        for (int k = 0; k < 8; ++k) {
            int v = 8;
            if (r < 2) v = 0;
            else if (r < 4) v = k & 1;
            else if (r < 48) v = kSlowPattern[r & 3][k];
            else if (r < 60) v = kFastPattern[r & 3][k] << ((r - 48) / 4);
            t.increment[r][k] = static_cast<uint8_t>(v);
        }
    }
    return t;
}

bool built = false;
}  // namespace

const eg_rate_tables kEgRates = make_eg_rates();

const uint8_t kDetune[4][32] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// n = b10 & (b9 | b8 | b7) | !b10 & b9 & b8 & b7, beside b10 itself.
const uint8_t kKeyCodeLow[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};

void build_tables() {
    if (built) return;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 256; ++i) {
        log_sine[i] = static_cast<uint16_t>(std::lround(-std::log2(std::sin((i + 0.5) * pi / 512)) * 256));
        exponent[i] = static_cast<uint16_t>(std::lround((std::exp2(i / 256.0) - 1) * 1024));
    }
    // Bit 9 of the phase is the sign, bit 8 runs the quarter backwards.
    for (int p = 0; p < 1024; ++p) {
        const int q = (p & 0x100) ? (~p & 0xFF) : (p & 0xFF);
        wave[p] = static_cast<uint16_t>(log_sine[q] + ((p & 0x200) ? kNegative : 0));
    }
    // 2^(-e/256) as the chip forms it: the mantissa of the fraction's
    // complement with its leading one, shifted down by the whole part.
    for (int e = 0; e < 8192; ++e) {
        const int mantissa = (exponent[~e & 0xFF] | 0x400) << 2;
        const int v = (e >> 8) < 13 ? mantissa >> (e >> 8) : 0;
        level[e] = static_cast<int16_t>(v);
        level[kNegative + e] = static_cast<int16_t>(-v);
    }
    built = true;
}
}  // namespace fm
