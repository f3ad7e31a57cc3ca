// The FM chip's tables at their edges and in their shape. Expected values
// were worked out independently from the published formulas (in Python's
// double arithmetic) and from the documented increment table.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {
struct table_case {
    const char* table;
    int index;
    int32_t expected;
};

int32_t look(const table_case& c) {
    const std::string t = c.table;
    if (t == "log_sine") return fm::log_sine[c.index];
    if (t == "exponent") return fm::exponent[c.index];
    if (t == "wave") return fm::wave[c.index];
    if (t == "level") return fm::level[c.index];
    ADD_FAILURE() << "unknown table " << t;
    return 0;
}

const table_case kCases[] = {
    // -log2(sin((i + 0.5) pi / 512)) * 256
    {"log_sine", 0, 2137}, {"log_sine", 1, 1731}, {"log_sine", 2, 1543}, {"log_sine", 128, 127}, {"log_sine", 255, 0},
    // (2^(i / 256) - 1) * 1024
    {"exponent", 0, 0}, {"exponent", 1, 3}, {"exponent", 2, 6}, {"exponent", 128, 424}, {"exponent", 255, 1018},
    // The whole wave: the quarter forwards, backwards, then negative.
    {"wave", 0, 2137}, {"wave", 255, 0}, {"wave", 256, 0}, {"wave", 511, 2137},
    {"wave", 512, 8192 + 2137}, {"wave", 767, 8192}, {"wave", 1023, 8192 + 2137},
    // 14-bit output: (1018 + 1024) * 4 at full level, halved every 256.
    {"level", 0, 8168}, {"level", 255, 4096}, {"level", 256, 4084}, {"level", 512, 2042},
    {"level", 3327, 1}, {"level", 3328, 0}, {"level", 8191, 0},
    {"level", 8192, -8168}, {"level", 8192 + 256, -4084}, {"level", 8192 + 3328, 0},
};

TEST(FmTables, EdgesMatchTheFormulas) {
    fm_fresh_chip();
    for (const table_case& c : kCases) EXPECT_EQ(look(c), c.expected) << c.table << "[" << c.index << "]";
}

TEST(FmTables, ShapesAndSymmetry) {
    fm_fresh_chip();
    for (int i = 1; i < 256; ++i) {
        ASSERT_LE(fm::log_sine[i], fm::log_sine[i - 1]) << i;
        ASSERT_GT(fm::exponent[i], fm::exponent[i - 1]) << i;
    }
    for (int p = 0; p < 256; ++p) {
        ASSERT_EQ(fm::wave[p], fm::wave[511 - p]) << p;
        ASSERT_EQ(fm::wave[512 + p], fm::wave[p] + fm::kNegative) << p;
    }
    for (int e = 0; e < 8192; ++e) {
        ASSERT_EQ(fm::level[fm::kNegative + e], -fm::level[e]) << e;
        if (e > 0) {
            ASSERT_LE(fm::level[e], fm::level[e - 1]) << e;
        }
    }
    // 32 log steps (one total-level step) are 0.75 dB: 2^(-1/8).
    for (int e = 0; e + 32 < 1024; e += 97)
        EXPECT_NEAR(20 * std::log10(double(fm::level[e + 32]) / fm::level[e]), -0.7526, 0.02) << e;
}

// The documented increment table: rates 0-47 step every 2^(11 - rate/4)
// ticks with these patterns; 48 and up every tick.
TEST(FmTables, EnvelopeIncrementsAndShifts) {
    struct row_case {
        int rate;
        const char* increments;
        int shift;
    };
    const row_case rows[] = {
        {0, "00000000", 11},  {1, "00000000", 11},  {2, "01010101", 11},  {3, "01010101", 11},
        {4, "01010101", 10},  {5, "01011101", 10},  {6, "01110111", 10},  {7, "01111111", 10},
        {20, "01010101", 6},  {23, "01111111", 6},  {44, "01010101", 0},  {47, "01111111", 0},
        {48, "11111111", 0},  {49, "11121112", 0},  {50, "12121212", 0},  {51, "12221222", 0},
        {52, "22222222", 0},  {53, "22242224", 0},  {55, "24442444", 0},  {56, "44444444", 0},
        {57, "44484448", 0},  {59, "48884888", 0},  {60, "88888888", 0},  {63, "88888888", 0},
    };
    for (const row_case& r : rows) {
        std::string got;
        for (int k = 0; k < 8; ++k) got += static_cast<char>('0' + fm::kEgRates.increment[r.rate][k]);
        EXPECT_EQ(got, r.increments) << "rate " << r.rate;
        EXPECT_EQ(fm::kEgRates.shift[r.rate], r.shift) << "rate " << r.rate;
    }
}

// Key code = block * 4 + bit 10 * 2 + (b10 & (b9 | b8 | b7) | !b10 & b9 & b8 & b7).
TEST(FmTables, KeyCodeFromBlockAndFrequencyNumber) {
    struct kc_case {
        int block, fnum, kc;
    };
    for (kc_case c : {kc_case{0, 0, 0}, {0, 0x380, 1}, {0, 0x37F, 0}, {0, 0x400, 2}, {0, 0x480, 3}, {0, 0x47F, 2},
                      {4, 1083, 18}, {7, 0x7FF, 31}, {3, 0x300, 12}})
        EXPECT_EQ(fm::key_code(c.block << 11 | c.fnum), c.kc) << c.block << " " << c.fnum;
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
