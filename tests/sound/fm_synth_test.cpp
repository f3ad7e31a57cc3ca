// Synthesis: pitch, panning, algorithms, feedback, clamping, the DAC and the
// phase step of a frequency number 0. The tone cases drive the same register
// writes as the fm_tone cartridge.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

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
        EXPECT_EQ(chip.channels[4].op[3].eg_state, FM_EG_SUSTAIN);
        EXPECT_EQ(chip.channels[4].op[3].att, 0);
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

// The phase step: (F-number << block) >> 1, detuned by the key code's
// amount (wrapping at 17 bits), times the multiple (0: one half), in a
// 20-bit counter.
TEST(FmSynth, PhaseStepFromFrequencyDetuneAndMultiple) {
    struct step_case {
        int fnum, block, dt, mul;
        uint32_t step;   // 20-bit units per sample
    };
    const step_case cases[] = {
        {1083, 4, 0, 1, 8664},         {1083, 4, 0, 0, 4332},     {1083, 4, 0, 15, 129960},
        {1083, 4, 3, 1, 8664 + 9},     {1083, 4, 7, 1, 8664 - 9}, {1083, 4, 4, 1, 8664},
        {1083, 0, 0, 1, 541},          {2047, 7, 0, 1, 131008},   {2047, 7, 0, 15, (131008 * 15) & 0xFFFFF},
        {0, 1, 1, 1, 1},               {0, 1, 5, 1, 0x1FFFF},     {0, 1, 5, 0, 0xFFFF},
    };
    for (const step_case& c : cases) {
        fm_chip& chip = fm_fresh_chip();
        fm_reg(0x30, (c.dt << 4) | c.mul);
        fm_reg(0xA4, (c.block << 3) | (c.fnum >> 8));
        fm_reg(0xA0, c.fnum & 0xFF);
        fm_run_single(1);
        EXPECT_EQ(chip.channels[0].op[0].inc, c.step << 12)
            << c.fnum << " block " << c.block << " DT " << c.dt << " MUL " << c.mul;
    }
}

TEST(FmSynth, RegisterChangesApplyAtTheNextCall) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0xC0);
    fm_run_single(1);
    const uint32_t step = chip.channels[0].op[3].inc;
    fm_reg(0xA0, 0x00);
    EXPECT_EQ(chip.channels[0].dirty, 1);
    EXPECT_EQ(chip.channels[0].op[3].inc, step);
    fm_run_single(1);
    EXPECT_NE(chip.channels[0].op[3].inc, step);
    EXPECT_EQ(chip.channels[0].dirty, 0);
}

// A sine at total levels 0-64: 0.75 dB down a step (read on the operator's
// own 14-bit output, whose rounding limits the quietest).
TEST(FmSynth, OperatorLevelFallsThreeQuartersOfADbPerTotalLevelStep) {
    auto peak_out = [](int tl) {
        fm_chip& chip = fm_fresh_chip();
        fm_single_operator_voice(0, 4, 1083, 0xC0);
        fm_reg(0x4C, tl);
        fm_key(0, 0x8);
        fm_run_single(10);
        int p = 0;
        for (int i = 0; i < 200; ++i) {
            fm_run_single(1);
            p = std::max(p, std::abs(chip.channels[0].op[3].out));
        }
        return p;
    };
    const double full = peak_out(0);
    EXPECT_GT(full, 8100);
    for (int tl = 8; tl <= 64; tl += 8) {
        const double p = peak_out(tl);
        const double db = 20 * std::log10(p / full);
        const double rounding = 20 * std::log10(1 + 1.5 / p);
        EXPECT_NEAR(db, -0.7526 * tl, rounding + 0.05) << "TL " << tl;
    }
    EXPECT_EQ(peak_out(127), 0);
}

// The first model's DAC: a non-negative level is heard 4 steps higher, a
// negative one 3 lower (as if the sign were held apart), and a channel
// panned off still leaves its sign's 4 steps on that side.
TEST(FmSynth, TheLadderMovesQuietLevelsAwayFromZero) {
    struct ladder_case {
        bool ladder;
        int dac;            // register 0x2A: a quiet square between this and 0x80
        int heard_low, heard_high;   // the square's two levels on the left (panned there)
        int off_low, off_high;       // and on the right (panned off)
    };
    for (ladder_case c : {ladder_case{false, 0x7F, -2, 0, 0, 0}, {true, 0x7F, -5, 4, -4, 4},
                          {false, 0x81, 0, 2, 0, 0}, {true, 0x81, 4, 6, 4, 4},
                          {true, 0x7E, -7, 4, -4, 4}}) {
        fm_fresh_chip(c.ladder);
        fm_reg(0x1B6, 0x80);   // channel 6 left only
        fm_reg(0x2B, 0x80);
        std::vector<int16_t> left, right;
        for (int half = 0; half < 8; ++half) {
            fm_reg(0x2A, half & 1 ? c.dac : 0x80);
            auto s = fm_render(50);
            left.insert(left.end(), s.left.begin(), s.left.end());
            right.insert(right.end(), s.right.begin(), s.right.end());
        }
        // Five channels at rest beside the DAC: each leaves the ladder's +4 on both sides.
        const int rest = c.ladder ? 5 * kFmLadderStep : 0;
        const auto [lo, hi] = std::minmax_element(left.begin(), left.end());
        EXPECT_EQ(*lo - rest, c.heard_low) << c.ladder << " " << c.dac;
        EXPECT_EQ(*hi - rest, c.heard_high) << c.ladder << " " << c.dac;
        const auto [rlo, rhi] = std::minmax_element(right.begin(), right.end());
        EXPECT_EQ(*rlo - rest, c.off_low) << c.ladder << " " << c.dac;
        EXPECT_EQ(*rhi - rest, c.off_high) << c.ladder << " " << c.dac;
    }
    // A quiet FM note (TL 56, about 42 dB down): the ladder makes it louder.
    auto quiet = [](bool ladder) {
        fm_fresh_chip(ladder);
        fm_single_operator_voice(0, 4, 1083, 0xC0);
        fm_reg(0x4C, 56);
        fm_key(0, 0x8);
        auto s = fm_render(2000);
        const auto [lo, hi] = std::minmax_element(s.left.begin() + 100, s.left.end());
        return *hi - *lo;
    };
    EXPECT_EQ(quiet(true), quiet(false) + 2 * kFmLadderStep - 1);
}
}  // namespace

namespace {
// One call of n samples sounds the same as n calls of one sample: the
// envelope ticks, SSG restarts, the LFO's steps and CSM keying of channel 3
// by timer A included (timer B alone counts whole calls).
TEST(FmSynth, CallSizeDoesNotChangeTheSound) {
    auto setup = [] {
        fm_fresh_chip();
        for (int c = 0; c < 6; ++c) {
            fm_single_operator_voice(c, 3 + c % 3, 600 + 97 * c, 0xC0, 4);
            fm_reg((c < 3 ? 0 : 0x100) + 0xB0 + c % 3, c | 0x18);
            for (int slot = 0; slot < 3; ++slot) fm_reg((c < 3 ? 0 : 0x100) + 0x40 + c % 3 + 4 * slot, 0x20);
            if (c != 2) fm_key(c, 0xF);
        }
        fm_reg(0x90, 0x0A);    // SSG alternating on channel 1's operator 1
        fm_reg(0x60, 0x1A);
        fm_reg(0x94, 0x08);    // and repeating on channel 2's
        fm_reg(0x61, 0x1C);
        fm_reg(0x1B4, 0xF7);   // channel 4: full vibrato and tremolo
        fm_reg(0x160, 0x80);
        fm_reg(0x22, 0x0E);    // LFO rate 6: a step every 8 samples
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
