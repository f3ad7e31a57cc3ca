// Synthesis: pitch, panning, algorithms, feedback, clamping, the DAC and the
// phase step of a frequency number 0. The tone cases drive the same register
// writes as the fm_tone cartridge.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {
// Frequency in Hz from interpolated rising zero crossings.
double measured_frequency(const std::vector<int16_t>& s, int rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0) first = t;
            else ++crossings;
            last = t;
        }
    }
    if (crossings == 0) return 0;
    return crossings * rate / (last - first);
}

int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

struct tone_case {
    int channel, block, fnum;
    double hz;   // fnum * 2^(block - 1) * 7670442 / 144 / 2^20
};

TEST(FmSynth, PitchFollowsBlockAndFrequencyNumber) {
    for (tone_case c : {tone_case{0, 4, 1083, 440.0}, {3, 4, 1083, 440.0}, {5, 2, 1083, 110.0}, {1, 5, 1214, 986.0},
                        {2, 3, 644, 130.9}}) {
        double expected = c.fnum * std::ldexp(1.0, c.block - 1) * 7670442.0 / 144 / 1048576.0;
        ASSERT_NEAR(expected, c.hz, c.hz * 0.01);
        fm_fresh_chip();
        fm_single_operator_voice(c.channel, c.block, c.fnum, 0xC0);
        fm_key(c.channel, 0x8);
        auto s = fm_render(kFmRate);
        EXPECT_NEAR(measured_frequency(s.left, kFmRate), expected, expected * 0.01) << c.channel;
        EXPECT_GT(peak(s.left), 234);
    }
}

TEST(FmSynth, PanBitsChooseTheSides) {
    struct pan_case { int bits; bool left, right; };
    for (pan_case c : {pan_case{0xC0, true, true}, {0x80, true, false}, {0x40, false, true}, {0x00, false, false}}) {
        fm_chip& chip = fm_fresh_chip();
        fm_single_operator_voice(4, 4, 1083, c.bits);
        fm_key(4, 0x8);
        auto s = fm_render(1000);
        EXPECT_EQ(peak(s.left) > 234, c.left) << c.bits;
        EXPECT_EQ(peak(s.right) > 234, c.right) << c.bits;
        if (c.left) {
            EXPECT_EQ(peak(s.right) == 0, !c.right);
        }
        if (c.left && c.right) {
            EXPECT_EQ(s.left, s.right);
        }
        // The envelope runs whatever the pan: attack, then decay, now holding
        // at the sustain level (0) with no second decay.
        EXPECT_EQ(chip.channels[4].op[3].env_state, FM_ENV_SUSTAIN);
        EXPECT_EQ(chip.channels[4].op[3].env_counter, 0x10000000);
    }
}

TEST(FmSynth, KeyOffDecaysToSilence) {
    fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0xC0, 8);
    fm_key(0, 0x8);
    fm_render(2000);
    fm_key(0, 0x0);
    auto s = fm_render(kFmRate);
    EXPECT_GT(peak({s.left.begin(), s.left.begin() + 100}), 156);
    int last_sound = 0;
    for (int i = 0; i < kFmRate; ++i)
        if (s.left[i] != 0) last_sound = i;
    EXPECT_LT(last_sound, kFmRate / 2);
    int quarter1 = peak({s.left.begin(), s.left.begin() + 1000});
    int quarter2 = peak({s.left.begin() + 1000, s.left.begin() + 2000});
    EXPECT_LT(quarter2, quarter1);
}

// Operators audible alone and in pairs under each algorithm: a carrier is
// heard alone; a modulator changes what its carrier plays; an operator that
// feeds a silent operator changes nothing.
TEST(FmSynth, AlgorithmsConnectTheOperators) {
    auto render = [](int algorithm, int audible_ops) {
        fm_fresh_chip();
        fm_single_operator_voice(0, 4, 1083, 0xC0);
        fm_reg(0xB0, algorithm);
        for (int n = 0; n < 4; ++n) fm_reg(0x40 + 4 * fm::kOpSlot[n], (audible_ops >> n) & 1 ? 0x00 : 0x7F);
        fm_key(0, 0xF);
        return fm_render(500).left;
    };
    const int carriers[8] = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF};
    for (int alg = 0; alg < 8; ++alg)
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(peak(render(alg, 1 << n)) > 0, ((carriers[alg] >> n) & 1) != 0) << "alg " << alg << " op " << n + 1;

    struct pair_case { int alg, modulator, carrier; bool changes; };
    const pair_case pairs[] = {
        {0, 3, 4, true}, {0, 1, 4, false}, {1, 3, 4, true}, {1, 1, 4, false}, {2, 1, 4, true}, {2, 2, 4, false},
        {3, 2, 4, true}, {3, 1, 4, false}, {3, 3, 4, true}, {4, 1, 2, true}, {4, 3, 4, true}, {4, 1, 4, false},
        {5, 1, 2, true}, {5, 1, 3, true}, {5, 1, 4, true}, {6, 1, 2, true}, {6, 1, 3, false}, {6, 1, 4, false},
    };
    for (pair_case p : pairs) {
        auto alone = render(p.alg, 1 << (p.carrier - 1));
        auto both = render(p.alg, (1 << (p.carrier - 1)) | (1 << (p.modulator - 1)));
        EXPECT_EQ(alone != both, p.changes) << "alg " << p.alg << " op " << p.modulator << "->" << p.carrier;
    }
}

TEST(FmSynth, FeedbackChangesOperator1) {
    auto render = [](int b0) {
        fm_fresh_chip();
        fm_single_operator_voice(0, 4, 1083, 0xC0);
        fm_reg(0xB0, b0);
        fm_reg(0x40, 0x00);
        fm_reg(0x4C, 0x7F);
        fm_key(0, 0x1);
        return fm_render(500).left;
    };
    auto plain = render(0x07);
    EXPECT_GT(peak(plain), 234);
    EXPECT_NE(render(0x3F), plain);
    EXPECT_NE(render(0x3F), render(0x0F));
}

TEST(FmSynth, FourFullOperatorsReachTheClamp) {
    fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0xC0);
    for (int slot = 0; slot < 4; ++slot) fm_reg(0x40 + 4 * slot, 0x00);
    fm_key(0, 0xF);
    auto s = fm_render(1000);
    int top = 0, bottom = 0;
    for (int16_t v : s.left) {
        top += v == 255;      // each channel's output is 9 bits
        bottom += v == -256;
    }
    EXPECT_GT(top, 10);
    EXPECT_GT(bottom, 10);
}

TEST(FmSynth, DacReplacesChannel6AsASignedLevel) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(5, 4, 1083, 0x80);   // left only
    fm_key(5, 0x8);
    fm_render(10);
    const fm_operator before = chip.channels[5].op[3];
    struct dac_case {
        int value;
        int level;   // 9-bit: 0x80 is silence, full swing as loud as a full FM channel
    };
    for (dac_case c : {dac_case{0x80, 0}, {0xFF, 254}, {0x00, -256}, {0x81, 2}}) {
        fm_reg(0x2A, c.value);
        fm_reg(0x2B, 0x80);
        auto s = fm_render(300);
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(s.left[i], c.level) << c.value << " at " << i;
            ASSERT_EQ(s.right[i], 0) << i;
        }
    }
    // Channel 6's operators run on unheard.
    EXPECT_NE(chip.channels[5].op[3].phase, before.phase);
    // Another channel adds to the DAC's level.
    fm_reg(0x2A, 0xC0);
    fm_single_operator_voice(0, 4, 1083, 0xC0);
    fm_key(0, 0x8);
    auto s = fm_render(300);
    EXPECT_NE(s.left, std::vector<int16_t>(300, 128));
    EXPECT_EQ(s.right[100] + 128, s.left[100]);
}

TEST(FmSynth, FrequencyNumberZeroStepsByTheDetune) {
    fm_chip& chip = fm_fresh_chip();
    fm_reg(0x30, 0x51);   // detune row 5, multiple 1
    fm_reg(0xA4, 0x08);   // block 1, fn 0: key code 4
    fm_reg(0xA0, 0x00);
    fm_run_single(1);
    EXPECT_EQ(chip.channels[0].op[0].step, -8 * 2);   // detune 1 at key code 4, negated, times 2
    EXPECT_EQ(chip.channels[0].op[0].step, chip.fm_detune_table[5][4] * fm_multiple_table[1]);
}

TEST(FmSynth, RegisterChangesApplyAtTheNextCall) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0xC0);
    fm_run_single(1);
    int32_t step = chip.channels[0].op[3].step;
    fm_reg(0xA0, 0x00);
    EXPECT_EQ(chip.channels[0].op[0].step, -1);
    EXPECT_EQ(chip.channels[0].op[3].step, step);
    fm_run_single(1);
    EXPECT_NE(chip.channels[0].op[3].step, step);
    EXPECT_NE(chip.channels[0].op[0].step, -1);
}
}  // namespace

namespace {
// One call of n samples sounds the same as n calls of one sample, CSM keying
// of channel 3 by timer A included (timer B alone counts whole calls).
TEST(FmSynth, CallSizeDoesNotChangeTheSound) {
    auto setup = [] {
        fm_fresh_chip();
        for (int c = 0; c < 6; ++c) {
            fm_single_operator_voice(c, 3 + c % 3, 600 + 97 * c, 0xC0, 4);
            fm_reg((c < 3 ? 0 : 0x100) + 0xB0 + c % 3, c | 0x18);
            for (int slot = 0; slot < 3; ++slot) fm_reg((c < 3 ? 0 : 0x100) + 0x40 + c % 3 + 4 * slot, 0x20);
            if (c != 2) fm_key(c, 0xF);
        }
        fm_reg(0x25, 0x00);
        fm_reg(0x24, 0xF0);   // timer A value 960: an overflow every 27 samples
        fm_reg(0x27, 0x85);   // CSM, flag A, load A
    };
    auto rearm_every = [](int n, auto&& render_some) {
        std::vector<int16_t> out;
        for (int done = 0; done < n; done += 100) {
            auto part = render_some(100);
            out.insert(out.end(), part.begin(), part.end());
            fm_reg(0x27, 0x95);   // clear the flag, load A again
        }
        return out;
    };
    setup();
    auto whole = rearm_every(2000, [](int n) { return fm_render(n).left; });
    setup();
    auto single = rearm_every(2000, [](int n) {
        std::vector<int16_t> s(n);
        int16_t r;
        for (int i = 0; i < n; ++i) ym2612_update(0, &s[i], &r, 1);
        return s;
    });
    EXPECT_EQ(whole, single);
    EXPECT_GT(peak(whole), 1000);
}
}  // namespace
