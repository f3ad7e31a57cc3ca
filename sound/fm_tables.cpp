// FM lookup tables: the shared amplitude, sine and envelope tables built once
// in floating point, and each chip's detune, rate and frequency tables built
// from its freq_base at every reset. The constants are kept bit-exact so the
// tables come out the same on every host.
#include "sound/ym2612.h"
#include <bit>
#include <cmath>

std::array<int32_t, 16384> fm_level_table;
std::array<int32_t, 2048> fm_sine_table;
std::array<int32_t, 12289> fm_envelope_curve;

namespace {
// The chip's published detune amounts, by key code.
constexpr uint8_t kDetune[4][32] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 8, 8},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 16, 16, 16},
    {2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 20, 22, 22, 22, 22},
};

// 0.0234375 dB / 20 as the double 0x3F53333333333334 (one ulp above the
// nearest double to 0.001171875).
const double kLevelExponent = std::bit_cast<double>(uint64_t{0x3F53333333333334});
constexpr double kSinePhase = 0.0030679615757616113;   // pi / 1024
constexpr double kUnitsPerDb = 42.666666666666664;     // 128 / 3

bool shared_built = false;
}  // namespace

void fm::build_shared_tables() {
    if (shared_built) return;
    for (int i = 0; i <= 4094; ++i) {
        int32_t v = static_cast<int32_t>(67108863.0 / std::pow(10.0, i * kLevelExponent));
        fm_level_table[i] = v;
        fm_level_table[8192 + i] = -v;
    }
    for (int i = 4095; i <= 8191; ++i) fm_level_table[i] = 0;
    for (int i = 12287; i <= 16383; ++i) fm_level_table[i] = 0;

    fm_sine_table[0] = 4095;
    fm_sine_table[1024] = 4095;
    for (int s = 1; s <= 512; ++s) {
        int32_t j = static_cast<int32_t>(20.0 * std::log10(1.0 / std::sin(s * kSinePhase)) * kUnitsPerDb);
        fm_sine_table[s] = j;
        fm_sine_table[1024 - s] = j;
        fm_sine_table[1024 + s] = 8192 + j;
        fm_sine_table[2048 - s] = 8192 + j;
    }

    for (int k = 0; k < 4096; ++k) {
        fm_envelope_curve[k] = static_cast<int32_t>(std::pow((4095 - k) / 4096.0, 8.0) * 4096.0);
        fm_envelope_curve[4096 + k] = k;
        fm_envelope_curve[8192 + k] = 4095 - k;
    }
    fm_envelope_curve[12288] = 4095;
    shared_built = true;
}

void fm::build_chip_tables(fm_chip& chip) {
    chip.freq_base = static_cast<int32_t>(chip.clock * 4096.0 / chip.rate / 144);
    const int32_t fb = chip.freq_base;

    for (int d = 0; d < 4; ++d)
        for (int k = 0; k < 32; ++k) {
            int32_t v = static_cast<int32_t>(static_cast<int64_t>(kDetune[d][k]) * fb / 512);
            chip.fm_detune_table[d][k] = v;
            chip.fm_detune_table[d + 4][k] = -v;
        }

    for (int i = 0; i < 4; ++i) chip.fm_attack_rates[i] = chip.fm_decay_rates[i] = 0;
    for (int i = 4; i < 64; ++i) {
        double m = i < 60 ? 1.0 + (i & 3) * 0.25 : 1.0;
        double r = fb / 4096.0 * m * std::ldexp(1.0, (i >> 2) - 1) * 268435456.0;
        chip.fm_attack_rates[i] = static_cast<int32_t>(r / 399128);
        chip.fm_decay_rates[i] = static_cast<int32_t>(r / 5514396);
    }
    chip.fm_attack_rates[62] = chip.fm_attack_rates[63] = 0x0FFFFFFF;   // full level in one sample
    for (int i = 64; i < kFmRateTable; ++i) {
        const bool zero_tail = i >= kFmZeroRate;
        chip.fm_attack_rates[i] = zero_tail ? 0 : chip.fm_attack_rates[63];
        chip.fm_decay_rates[i] = zero_tail ? 0 : chip.fm_decay_rates[63];
    }

    for (int n = 0; n < 2048; ++n) chip.fm_fnum_table[n] = static_cast<int32_t>(fb * n * 0.125);
}
