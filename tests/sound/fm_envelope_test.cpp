// Envelopes: attack, decay to the sustain level and release in the number of
// samples the rate tables imply; key on/off rules and the SSG modes.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace {
// Channel 1, algorithm 7, operator 4 only (slot 3), key code 0 unless set.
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
    // Samples until env_state leaves `state` (one sample per call).
    int samples_in_state(int state, int limit) {
        for (int i = 1; i <= limit; ++i) {
            fm_run_single(1);
            if (op().env_state != state) return i;
        }
        return -1;
    }
    static int ceil_div(int64_t a, int64_t b) { return static_cast<int>((a + b - 1) / b); }
    fm_chip* chip = nullptr;
};

TEST_F(FmEnvelope, AttackDecayReleaseTakeTheTableDurations) {
    rates(10, 10, 0, 2, 7);
    fm_key(0, 0x8);
    EXPECT_EQ(op().env_state, FM_ENV_ATTACK);
    int attack = ceil_div(0x10000000, chip->fm_attack_rates[20]);
    EXPECT_EQ(samples_in_state(FM_ENV_ATTACK, 100000), attack);
    EXPECT_EQ(op().env_state, FM_ENV_DECAY);
    EXPECT_EQ(fm_envelope_curve[op().env_counter >> 16], 0);   // full level reached

    int decay = ceil_div(fm_sustain_table[2] - 0x10000000, chip->fm_decay_rates[20]);
    EXPECT_EQ(samples_in_state(FM_ENV_DECAY, 100000), decay);
    EXPECT_EQ(op().env_state, FM_ENV_SUSTAIN);
    EXPECT_EQ(op().env_counter, fm_sustain_table[2]);
    fm_run_single(5000);   // sustain rate 0: stays at the sustain level
    EXPECT_EQ(op().env_counter, fm_sustain_table[2]);
    EXPECT_EQ(fm_envelope_curve[op().env_counter >> 16], 256);   // 6 dB down

    fm_key(0, 0x0);
    EXPECT_EQ(op().env_state, FM_ENV_RELEASE);
    int release = ceil_div(0x20000000 - fm_sustain_table[2], chip->fm_decay_rates[30]);
    EXPECT_EQ(samples_in_state(FM_ENV_RELEASE, 100000), release);
    EXPECT_EQ(op().env_state, FM_ENV_OFF);
    auto s = fm_render(500);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(s.left[i] | s.right[i], 0) << i;
}

TEST_F(FmEnvelope, KeyScaleSelectsTheRateByKeyCode) {
    rates(10, 0, 0, 0, 15, 3);              // key scale 3: shift 0
    fm_reg(0xA4, 0x3F);
    fm_reg(0xA0, 0xFF);                     // block 7, fn 2047: key code 31
    fm_run_single(1);                       // recalculation at the start of the call
    EXPECT_EQ(op().ks_index, 31);
    EXPECT_EQ(op().attack_step, chip->fm_attack_rates[20 + 31]);
    fm_key(0, 0x8);
    int attack = ceil_div(0x10000000, chip->fm_attack_rates[51]);
    EXPECT_EQ(samples_in_state(FM_ENV_ATTACK, 100000), attack);
}

TEST_F(FmEnvelope, SustainRunsOutIntoParkedSilence) {
    rates(31, 31, 31, 15, 15);
    fm_key(0, 0x8);
    fm_run_single(2000);
    EXPECT_EQ(op().env_state, FM_ENV_SUSTAIN);
    EXPECT_EQ(op().env_counter, 0x30000000);
    auto s = fm_render(100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(s.left[i], 0);
    fm_key(0, 0x8);                          // ignored until keyed off
    EXPECT_EQ(op().env_state, FM_ENV_SUSTAIN);
    fm_key(0, 0x0);
    fm_run_single(1);
    EXPECT_EQ(op().env_state, FM_ENV_OFF);
    fm_key(0, 0x8);
    EXPECT_EQ(op().env_state, FM_ENV_ATTACK);
}

TEST_F(FmEnvelope, KeyOnDuringDecayDoesNothing) {
    rates(31, 5, 0, 8, 15);
    fm_key(0, 0x8);
    fm_run_single(50);
    ASSERT_EQ(op().env_state, FM_ENV_DECAY);
    int32_t counter = op().env_counter;
    uint32_t phase = op().phase;
    fm_key(0, 0x8);
    EXPECT_EQ(op().env_state, FM_ENV_DECAY);
    EXPECT_EQ(op().env_counter, counter);
    EXPECT_EQ(op().phase, phase);
}

TEST_F(FmEnvelope, KeyOffDuringAttackKeepsTheAttenuation) {
    rates(8, 0, 0, 0, 15);
    fm_key(0, 0x8);
    for (int n : {1, 200, 1500}) {
        fm_run_single(n);
        ASSERT_EQ(op().env_state, FM_ENV_ATTACK);
        int before = fm_envelope_curve[op().env_counter >> 16];
        fm_key(0, 0x0);
        EXPECT_EQ(fm_envelope_curve[op().env_counter >> 16], before) << n;
        EXPECT_EQ(op().env_end, 0x20000000);
        fm_run_single(20000);
        fm_key(0, 0x8);
    }
}

TEST_F(FmEnvelope, SsgRepeatHoldAndAttackToSustain) {
    // 0x8: the decay restarts from 0x10000000 every time it reaches 0x20000000.
    rates(31, 20, 0, 0, 15);
    fm_reg(0x9C, 0x8);
    fm_key(0, 0x8);
    EXPECT_EQ(op().env_state, FM_ENV_SSG_ATTACK);
    fm_run_single(1);   // full level at once; the state changes on the next sample
    EXPECT_EQ(op().env_state, FM_ENV_SSG_ATTACK);
    EXPECT_EQ(fm_envelope_curve[op().env_counter >> 16], 0);
    fm_run_single(1);
    EXPECT_EQ(op().env_state, FM_ENV_SSG_DECAY);
    EXPECT_EQ(op().env_counter, 0x10000000);
    int cycle = ceil_div(0x10000000, chip->fm_decay_rates[40]);
    for (int k = 0; k < 3; ++k) {
        fm_run_single(cycle - 1);
        EXPECT_GT(op().env_counter, 0x10000000);
        fm_run_single(1);
        EXPECT_EQ(op().env_counter, 0x10000000) << k;
        EXPECT_EQ(op().env_state, FM_ENV_SSG_DECAY);
    }

    // 0x9: back to 0x10000000 once, then held at full level until key off.
    fm_key(0, 0x0);
    fm_run_single(1000);
    fm_reg(0x9C, 0x9);
    fm_key(0, 0x8);
    fm_run_single(2 + cycle);
    EXPECT_EQ(op().env_counter, 0x10000000);
    EXPECT_EQ(op().env_step, 0);
    fm_run_single(5 * cycle);
    EXPECT_EQ(op().env_counter, 0x10000000);
    auto s = fm_render(4000);   // a whole period of the 6.5 Hz test tone
    int peak = 0;
    for (int16_t v : s.left) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 250);   // one operator at full level
    fm_key(0, 0x0);
    EXPECT_EQ(op().env_state, FM_ENV_RELEASE);

    // 0xC: attack goes straight to the SSG sustain, starting at sl + 0x10000000.
    fm_run_single(20000);
    fm_reg(0x8C, 0x4F);
    fm_reg(0x9C, 0xC);
    fm_key(0, 0x8);
    fm_run_single(2);
    EXPECT_EQ(op().env_state, FM_ENV_SSG_SUSTAIN);
    EXPECT_EQ(op().env_counter, fm_sustain_table[4] + 0x10000000);
}

TEST_F(FmEnvelope, TotalLevel127NeverSounds) {
    rates(31, 0, 0, 0, 15);
    fm_reg(0x4C, 0x7F);
    fm_key(0, 0xF);
    auto s = fm_render(2000);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(s.left[i] | s.right[i], 0) << i;
}
}  // namespace
