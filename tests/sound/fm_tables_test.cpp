// The FM tables at their edges. Expected values were worked out from the
// table formulas independently (in Python's double arithmetic).
#include "fm_test_util.h"
#include <gtest/gtest.h>

namespace {
struct table_case {
    const char* table;
    int index;
    int32_t expected;
};

int32_t look(const table_case& c, const fm_chip& chip) {
    std::string t = c.table;
    if (t == "level") return fm_level_table[c.index];
    if (t == "sine") return fm_sine_table[c.index];
    if (t == "curve") return fm_envelope_curve[c.index];
    if (t == "attack") return chip.fm_attack_rates[c.index];
    if (t == "decay") return chip.fm_decay_rates[c.index];
    if (t == "fnum") return chip.fm_fnum_table[c.index];
    if (t.rfind("detune", 0) == 0) return chip.fm_detune_table[t[6] - '0'][c.index];
    ADD_FAILURE() << "unknown table " << t;
    return 0;
}

const table_case kCases[] = {
    {"level", 0, 67108863}, {"level", 1, 66928024}, {"level", 128, 47509436},
    {"level", 2048, 267165}, {"level", 4094, 1069}, {"level", 4095, 0}, {"level", 8191, 0},
    {"level", 8192, -67108863}, {"level", 8192 + 4094, -1069}, {"level", 12287, 0}, {"level", 16383, 0},
    {"sine", 0, 4095}, {"sine", 1024, 4095}, {"sine", 1, 2144}, {"sine", 2, 1887}, {"sine", 256, 128},
    {"sine", 511, 0}, {"sine", 512, 0}, {"sine", 513, 0}, {"sine", 1023, 2144},
    {"sine", 1025, 8192 + 2144}, {"sine", 1536, 8192}, {"sine", 1792, 8192 + 128}, {"sine", 2047, 8192 + 2144},
    {"curve", 0, 4088}, {"curve", 1, 4080}, {"curve", 2048, 15}, {"curve", 4094, 0}, {"curve", 4095, 0},
    {"curve", 4096, 0}, {"curve", 8191, 4095}, {"curve", 8192, 4095}, {"curve", 12287, 0}, {"curve", 12288, 4095},
    {"attack", 0, 0}, {"attack", 3, 0}, {"attack", 4, 1624}, {"attack", 5, 2030}, {"attack", 8, 3249},
    {"attack", 20, 25993}, {"attack", 59, 23289900}, {"attack", 60, 26617029}, {"attack", 61, 26617029},
    {"attack", 62, 0x0FFFFFFF}, {"attack", 63, 0x0FFFFFFF}, {"attack", 64, 0x0FFFFFFF}, {"attack", 93, 0x0FFFFFFF},
    {"decay", 3, 0}, {"decay", 4, 117}, {"decay", 21, 2351}, {"decay", 59, 1685706}, {"decay", 62, 1926521},
    {"decay", 63, 1926521}, {"decay", 93, 1926521},
    {"fnum", 0, 0}, {"fnum", 1, 1236}, {"fnum", 1083, 1339400}, {"fnum", 2047, 2531627},
    {"detune0", 0, 0}, {"detune0", 31, 0}, {"detune1", 3, 0}, {"detune1", 4, 19}, {"detune1", 31, 154},
    {"detune2", 0, 19}, {"detune2", 31, 309}, {"detune3", 0, 38}, {"detune3", 31, 425},
    {"detune4", 31, 0}, {"detune5", 4, -19}, {"detune6", 31, -309}, {"detune7", 31, -425},
};

TEST(FmTables, EdgesMatchTheFormulas) {
    // The formulas at a rate of 22050 (freq_base 9894), where they are not
    // the identity they become at the chip's own rate.
    fm_chip chip = fm_fresh_chip();
    chip.rate = 22050;
    fm::build_chip_tables(chip);
    EXPECT_EQ(chip.freq_base, 9894);
    for (const table_case& c : kCases) EXPECT_EQ(look(c, chip), c.expected) << c.table << "[" << c.index << "]";
}

TEST(FmTables, AtTheChipsOwnRateOneStepIsOneSample) {
    const fm_chip& chip = fm_fresh_chip();
    EXPECT_EQ(chip.freq_base, 4096);
    EXPECT_EQ(chip.fm_fnum_table[1083], 1083 * 512);
}

TEST(FmTables, ZeroStretchesAndSignHalves) {
    fm_fresh_chip();
    for (int i = 4095; i <= 8191; ++i) ASSERT_EQ(fm_level_table[i], 0) << i;
    for (int i = 12287; i <= 16383; ++i) ASSERT_EQ(fm_level_table[i], 0) << i;
    for (int i = 0; i <= 4094; ++i) ASSERT_EQ(fm_level_table[8192 + i], -fm_level_table[i]) << i;
    for (int i = 1; i < 4095; ++i) ASSERT_LE(fm_level_table[i], fm_level_table[i - 1]) << i;
}

TEST(FmTables, SineIsSymmetricAndEnvelopeSegmentsAreMonotonic) {
    fm_fresh_chip();
    for (int s = 1; s < 512; ++s) {
        ASSERT_EQ(fm_sine_table[s], fm_sine_table[1024 - s]);
        ASSERT_EQ(fm_sine_table[1024 + s], 8192 + fm_sine_table[s]);
        ASSERT_GE(fm_sine_table[s], fm_sine_table[s + 1]);
    }
    for (int k = 1; k < 4096; ++k) {
        ASSERT_LE(fm_envelope_curve[k], fm_envelope_curve[k - 1]);
        ASSERT_EQ(fm_envelope_curve[4096 + k], k);
        ASSERT_EQ(fm_envelope_curve[8192 + k], 4095 - k);
    }
}

TEST(FmTables, ConstantTables) {
    EXPECT_EQ(fm_multiple_table[0], 1);
    EXPECT_EQ(fm_multiple_table[1], 2);
    EXPECT_EQ(fm_multiple_table[15], 30);
    for (int n = 0; n < 15; ++n) EXPECT_EQ(fm_sustain_table[n], 0x10000000 + n * 0x800000) << n;
    EXPECT_EQ(fm_sustain_table[15], 0x1F800000);
    EXPECT_EQ(fm_keycode_table[6], 0);
    EXPECT_EQ(fm_keycode_table[7], 1);
    EXPECT_EQ(fm_keycode_table[8], 2);
    EXPECT_EQ(fm_keycode_table[9], 3);
    EXPECT_EQ(fm_keycode_table[15], 3);
}

TEST(FmInit, SecondInitFailsAndChipsStay) {
    fm_fresh_chip();
    int count = ym2612_chip_count();
    EXPECT_EQ(ym2612_init(3, 7670442, 22050), -1);
    EXPECT_EQ(ym2612_chip_count(), count);
    EXPECT_EQ(ym2612_chip(count), nullptr);
    EXPECT_EQ(ym2612_chip(-1), nullptr);
}
}  // namespace
