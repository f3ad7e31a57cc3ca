// The envelope generator against its documentation: the time from key-on
// to each attenuation level for a table of attack, decay and release rates,
// the key on/off rules, total level after the envelope, and the eight SSG-EG
// shapes over four cycles.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// The documented increments by rate (8 steps), written out from the table
// in the hardware notes rather than taken from the chip's own.
int documented_increment(int rate, int step) {
    static const char* const kSlow[4] = {"01010101", "01011101", "01110111", "01111111"};
    static const char* const kFast[4] = {"11111111", "11121112", "12121212", "12221222"};
    if (rate < 2) return 0;
    if (rate < 4) return step & 1;
    if (rate < 48) return kSlow[rate & 3][step] - '0';
    if (rate < 60) return (kFast[rate & 3][step] - '0') << ((rate - 48) / 4);
    return 8;
}

// Samples from now until the attenuation first reaches `target` under the
// documented rule: a tick every 3 samples (the first after `wait` samples),
// each with the next counter value c; the rate moves the level when c's low
// 11 - rate/4 bits are 0, by the increment at (c >> shift) & 7; an attack
// closes (~att * inc) >> 4 of the way each time, except at rates 62-63.
int documented_samples(bool attack, int att, int target, int rate, uint32_t c, int wait) {
    if (attack && rate >= 62) return 0;   // full level at key-on
    const int shift = rate / 4 < 11 ? 11 - rate / 4 : 0;
    int sample = wait;
    for (int ticks = 0; ticks < 4000000; ++ticks, ++c, sample += 3) {
        if ((attack && att <= target) || (!attack && att >= target)) return sample - 3;
        if (c & ((1u << shift) - 1)) continue;
        const int inc = documented_increment(rate, (c >> shift) & 7);
        if (attack) att = std::max(0, att + ((~att * inc) >> 4));
        else att = std::min(0x3FF, att + inc);
    }
    return -1;
}

// Channel 1, algorithm 7, operator 4 only (slot 3).
class FmEnvelope : public ::testing::Test {
protected:
    void SetUp() override {
        chip = &fm_fresh_chip();
        fm_single_operator_voice(0, 0, 0x100, 0xC0);
    }
    fm_operator& op() { return chip->channels[0].op[3]; }
    void rates(int ar, int d1r, int d2r, int sl, int rr, int ks = 0) {
        fm_reg(0x5C, (ks << 6) | ar);
        fm_reg(0x6C, d1r);
        fm_reg(0x7C, d2r);
        fm_reg(0x8C, (sl << 4) | rr);
    }
    // Samples (one per call) until the attenuation passes target.
    int samples_until(bool falling, int target, int limit = 4000000) {
        for (int i = 0; i < limit; ++i) {
            if (falling ? op().att <= target : op().att >= target) return i;
            fm_run_single(1);
        }
        return -1;
    }
    fm_chip* chip = nullptr;
};

struct rate_case {
    int reg;      // register rate (attack, decay: 0-31; release: 0-15)
    int block;    // key code = block * 4 with the frequency number used here
    int ks;       // key-scale register
    int target;   // attenuation to reach
};

TEST_F(FmEnvelope, AttackTimesFollowTheDocumentedRule) {
    const rate_case cases[] = {{5, 0, 0, 512}, {10, 0, 0, 64}, {15, 0, 0, 0}, {20, 0, 0, 0},
                               {25, 0, 0, 0},  {28, 0, 0, 0},  {14, 7, 3, 0}, {14, 5, 2, 8}, {31, 0, 0, 0}};
    for (const rate_case& k : cases) {
        fm_fresh_chip();
        fm_single_operator_voice(0, k.block, 0x100, 0xC0);
        rates(k.reg, 0, 0, 0, 15, k.ks);
        fm_run_single(7);   // the counter somewhere other than its start
        const int rate = std::min(63, 2 * k.reg + ((k.block * 4) >> (3 - k.ks)));
        const int expected = documented_samples(true, 0x3FF, k.target, rate, chip->eg_counter, chip->eg_wait);
        fm_key(0, 0x8);
        EXPECT_EQ(op().eg_state, FM_EG_ATTACK);
        const int got = samples_until(true, k.target);
        EXPECT_NEAR(got, expected, 3) << "AR " << k.reg << " rate " << rate;
        EXPECT_EQ(got == 0, rate >= 62) << "AR " << k.reg;
    }
}

TEST_F(FmEnvelope, DecayAndReleaseTimesFollowTheDocumentedRule) {
    const rate_case decays[] = {{3, 0, 0, 64}, {8, 0, 0, 256}, {14, 0, 0, 480}, {20, 0, 0, 992},
                                {26, 0, 0, 992}, {31, 0, 0, 992}, {12, 6, 1, 700}};
    for (const rate_case& k : decays) {
        fm_fresh_chip();
        fm_single_operator_voice(0, k.block, 0x100, 0xC0);
        rates(31, k.reg, 0, 15, 15, k.ks);   // sustain level 15: the decay runs to 992
        fm_run_single(5);
        fm_key(0, 0x8);   // attack 31: full level at once, the decay from the next tick
        ASSERT_EQ(op().att, 0);
        const int rate = std::min(63, 2 * k.reg + ((k.block * 4) >> (3 - k.ks)));
        const int expected = documented_samples(false, 0, k.target, rate, chip->eg_counter, chip->eg_wait);
        const int got = samples_until(false, k.target);
        EXPECT_NEAR(got, expected, 3) << "D1R " << k.reg << " rate " << rate;
    }
    const rate_case releases[] = {{1, 0, 0, 300}, {4, 0, 0, 1023}, {8, 0, 0, 1023}, {15, 0, 0, 1023},
                                  {6, 7, 3, 1023}};
    for (const rate_case& k : releases) {
        fm_fresh_chip();
        fm_single_operator_voice(0, k.block, 0x100, 0xC0);
        rates(31, 0, 0, 0, k.reg, k.ks);
        fm_key(0, 0x8);
        fm_run_single(10);
        ASSERT_EQ(op().att, 0);
        fm_key(0, 0x0);
        EXPECT_EQ(op().eg_state, FM_EG_RELEASE);
        const int rate = std::min(63, 4 * k.reg + 2 + ((k.block * 4) >> (3 - k.ks)));
        const int expected = documented_samples(false, 0, k.target, rate, chip->eg_counter, chip->eg_wait);
        const int got = samples_until(false, k.target);
        EXPECT_NEAR(got, expected, 3) << "RR " << k.reg << " rate " << rate;
    }
}

TEST_F(FmEnvelope, SustainLevelsAndTheSecondDecay) {
    for (int sl = 0; sl < 16; ++sl) {
        fm_fresh_chip();
        fm_single_operator_voice(0, 0, 0x100, 0xC0);
        rates(31, 31, 0, sl, 15);
        fm_key(0, 0x8);
        fm_run_single(2000);
        EXPECT_EQ(op().eg_state, FM_EG_SUSTAIN) << sl;
        // Decay stops at the first step at or past SL x 32 (15: the top, 31 x 32).
        const int level = (sl == 15 ? 31 : sl) * 32;
        EXPECT_GE(op().att, level) << sl;
        EXPECT_LT(op().att, level + 8) << sl;
    }
    rates(31, 31, 31, 2, 15);   // now a second decay: on to silence
    fm_run_single(2000);
    EXPECT_EQ(op().att, 0x3FF);
    EXPECT_EQ(op().eg_state, FM_EG_SUSTAIN);
}

TEST_F(FmEnvelope, KeyOnWhileSoundingAndKeyOffDuringAttack) {
    // Key-on again while keyed changes nothing.
    rates(8, 5, 0, 8, 15);
    fm_key(0, 0x8);
    fm_run_single(900);
    const fm_operator during = op();
    fm_key(0, 0x8);
    EXPECT_EQ(op().att, during.att);
    EXPECT_EQ(op().phase, during.phase);
    EXPECT_EQ(op().eg_state, during.eg_state);

    // Key-off in the attack: release from the level reached.
    fm_fresh_chip();
    fm_single_operator_voice(0, 0, 0x100, 0xC0);
    rates(6, 0, 0, 0, 4);
    fm_key(0, 0x8);
    fm_run_single(6000);
    ASSERT_EQ(op().eg_state, FM_EG_ATTACK);
    const int reached = op().att;
    ASSERT_LT(reached, 0x3FF);
    ASSERT_GT(reached, 0);
    fm_key(0, 0x0);
    EXPECT_EQ(op().eg_state, FM_EG_RELEASE);
    EXPECT_EQ(op().att, reached);

    // Key-on while releasing: the attack starts from the current level, the phase from 0.
    fm_run_single(3000);
    const int releasing = op().att;
    ASSERT_GT(releasing, reached);
    ASSERT_LT(releasing, 0x3FF);
    fm_key(0, 0x8);
    EXPECT_EQ(op().eg_state, FM_EG_ATTACK);
    EXPECT_EQ(op().att, releasing);
    EXPECT_EQ(op().phase, 0u);

    // Attack rates 62-63 jump to full level at key-on.
    for (int ks : {0, 3}) {
        fm_key(0, 0x0);
        fm_run_single(30000);
        rates(31, 0, 0, 0, 15, ks);
        fm_key(0, 0x8);
        EXPECT_EQ(op().att, 0) << ks;
    }
    // Attack 30 at key code 0 is rate 60: fast but not a jump.
    fm_key(0, 0x0);
    fm_run_single(30000);
    rates(30, 0, 0, 0, 15);
    fm_key(0, 0x8);
    EXPECT_EQ(op().att, 0x3FF);
    fm_run_single(6);
    EXPECT_GT(op().att, 0);
    EXPECT_LT(op().att, 0x3FF);
}

TEST_F(FmEnvelope, TotalLevelIsAddedAfterTheEnvelope) {
    struct tl_case {
        int tl, att, am_on, am, total;
    };
    for (tl_case c : {tl_case{0, 0, 0, 0, 0}, {1, 0, 0, 0, 8 * 4}, {10, 100, 0, 0, 180 * 4}, {127, 0, 0, 0, 1016 * 4},
                      {127, 100, 0, 0, 1023 * 4}, {20, 200, 1, 126, 486 * 4}, {20, 200, 0, 126, 360 * 4},
                      {0, 1023, 1, 126, 1023 * 4}}) {
        fm_operator o{};
        o.tl = c.tl;
        o.att = c.att;
        o.am_on = c.am_on;
        EXPECT_EQ(fm::total_attenuation(o, c.am), c.total) << c.tl << " " << c.att;
    }
    // TL 127 never sounds; TL 0 at full level is full scale.
    rates(31, 0, 0, 0, 15);
    fm_reg(0x4C, 0x7F);
    fm_key(0, 0xF);
    for (int i = 0; i < 2000; ++i) {
        fm_run_single(1);
        ASSERT_EQ(op().out, 0) << i;
    }
}

// The output level's shape over four SSG cycles: each cycle read at a
// quarter and three quarters of its length, as falling (\), rising (/),
// held loud (-) or silent (_).
std::string ssg_shape(fm_chip& chip, int mode) {
    fm_operator& o = chip.channels[0].op[3];
    fm_reg(0x5C, 0x1F);   // attack 31
    fm_reg(0x6C, 0x14);   // first decay rate 40
    fm_reg(0x8C, 0xF0);   // sustain level 15: the first decay runs the whole cycle
    fm_reg(0x9C, mode);
    fm_key(0, 0x8);
    // Loudness (1023 - output attenuation) each tick.
    std::vector<int> level;
    for (int t = 0; t < 2400; ++t) {
        fm_run_single(3);
        level.push_back(1023 - fm::total_attenuation(o, 0) / 4);
    }
    // One cycle: 0x200 attenuation at four times the rate's steps.
    const int rate = 40, shift = 11 - rate / 4;
    const int cycle = 0x200 / 4 * (1 << shift) * 2;   // ticks, at an average increment of 1/2
    std::string shape;
    for (int k = 0; k < 4; ++k) {
        const int a = level[k * cycle + cycle / 4], b = level[k * cycle + 3 * cycle / 4];
        if (a > 990 && b > 990) shape += '-';
        else if (a < 40 && b < 40) shape += '_';
        else if (b < a) shape += '\\';
        else shape += '/';
    }
    return shape;
}

TEST(FmSsg, EightShapesOverFourCycles) {
    struct ssg_case {
        int mode;
        const char* shape;
    };
    for (ssg_case c : {ssg_case{0x08, "\\\\\\\\"}, {0x09, "\\___"}, {0x0A, "\\/\\/"}, {0x0B, "\\---"},
                       {0x0C, "////"}, {0x0D, "/---"}, {0x0E, "/\\/\\"}, {0x0F, "/___"}}) {
        fm_chip& chip = fm_fresh_chip();
        fm_single_operator_voice(0, 0, 0x100, 0xC0);
        EXPECT_EQ(ssg_shape(chip, c.mode), c.shape) << std::hex << c.mode;
    }
}

TEST(FmSsg, RepeatRestartsThePhaseAndKeyOffReleasesWhatIsHeard) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0xC0);
    fm_operator& o = chip.channels[0].op[3];
    fm_reg(0x6C, 0x1F);
    fm_reg(0x8C, 0xF0);
    fm_reg(0x9C, 0x08);
    fm_key(0, 0x8);
    // A repeat (no alternate) starts the next cycle at phase 0: the phase
    // falls back at least once within a few cycles of decay rate 31.
    uint32_t last = o.phase;
    int restarts = 0;
    for (int i = 0; i < 400; ++i) {
        fm_run_single(1);
        restarts += o.phase < last && (last - o.phase) < 0xF0000000u && o.phase <= o.inc;
        last = o.phase;
    }
    EXPECT_GT(restarts, 2);

    // Inverted and held loud (0x0D): key-off releases from full level, not from silence.
    fm_key(0, 0x0);
    fm_run_single(20000);
    fm_reg(0x9C, 0x0D);
    fm_key(0, 0x8);
    fm_run_single(3000);
    ASSERT_EQ(fm::total_attenuation(o, 0), 0);
    fm_key(0, 0x0);
    EXPECT_EQ(o.att, 0);
    EXPECT_EQ(o.ssg_inv, 0);
    EXPECT_EQ(fm::total_attenuation(o, 0), 0);
}
}  // namespace
