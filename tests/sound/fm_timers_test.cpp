// Timers A and B counted in the chip's samples (a start loading at the next sample, reloading on overflow; B
// through a divider that runs whether B does or not), the status flags and IRQ flag, and CSM keying of channel 3 by
// timer A.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// Samples until the first status change, rendering one sample per call.
int samples_until_status(int limit) {
    for (int i = 1; i <= limit; ++i) {
        fm_run_single(1);
        if (ym2612_read(0, 0) != 0) return i;
    }
    return -1;
}

struct period_case {
    int value;
    int samples;   // timer A: 1024 - A; timer B: 16 x (256 - B)
};

TEST(FmTimers, TimerAPeriodInSamples) {
    for (period_case c : {period_case{0, 1024}, {1, 1023}, {512, 512}, {1000, 24}, {1022, 2}, {1023, 1}}) {
        fm_fresh_chip();
        fm_reg(0x24, c.value >> 2);
        fm_reg(0x25, c.value & 3);
        fm_reg(0x27, 0x05);
        // The start's load takes a sample; the overflows' reloads do not.
        EXPECT_EQ(samples_until_status(2000), c.samples + 1) << "A=" << c.value;
        EXPECT_EQ(ym2612_read(0, 0), 1);
        fm_reg(0x27, 0x15);
        EXPECT_EQ(samples_until_status(2000), c.samples) << "A=" << c.value;
    }
}

TEST(FmTimers, TimerBPeriodInSamples) {
    for (period_case c : {period_case{0, 4096}, {200, 896}, {255, 16}}) {
        fm_fresh_chip();
        fm_reg(0x26, c.value);
        fm_reg(0x27, 0x0A);
        EXPECT_EQ(samples_until_status(5000), c.samples) << "B=" << c.value;
        EXPECT_EQ(ym2612_read(0, 0), 2);
    }
}

// Timer B counts at the ticks of a divider by 16 that runs from the reset whether B runs or not: a start loads at
// the next sample, and the first count is the divider's next tick after it.
TEST(FmTimers, TimerBCountsAtItsDividersTicks) {
    struct start_case {
        int before;   // samples run with B stopped
        int value;
        int first;    // samples from the start to the flag
    };
    for (start_case c : {start_case{0, 255, 16}, {5, 255, 11}, {14, 255, 2}, {16, 255, 16}, {37, 255, 11},
                         {5, 254, 27}, {15, 255, 17}}) {   // the last: the tick of the loading sample is lost
        fm_fresh_chip();
        fm_reg(0x26, c.value);
        fm_run_single(c.before);
        fm_reg(0x27, 0x0A);
        EXPECT_EQ(samples_until_status(100), c.first) << c.before << " samples before";
    }
}

TEST(FmTimers, TimerBStoppedAndStartedAgainKeepsItsDividersPhase) {
    fm_fresh_chip();
    fm_reg(0x26, 255);
    fm_reg(0x27, 0x0A);
    EXPECT_EQ(samples_until_status(100), 16);
    fm_reg(0x27, 0x30);   // stopped, flags cleared
    fm_run_single(13);
    EXPECT_EQ(ym2612_read(0, 0), 0);
    fm_reg(0x27, 0x0A);
    EXPECT_EQ(samples_until_status(100), 3) << "the divider's tick 16 samples after the last overflow";
}

// A started right after B's overflow with a period one shorter than B's: the loading sample makes up the difference
// and both overflow together, and go on together once both have reloaded equal periods.
TEST(FmTimers, TimerAStartedAtBsOverflowOverflowsWithIt) {
    fm_fresh_chip();
    fm_reg(0x24, 0xFC);
    fm_reg(0x25, 0x01);   // A = 1009: 15 samples
    fm_reg(0x26, 0xFF);
    fm_reg(0x27, 0x0A);
    EXPECT_EQ(samples_until_status(100), 16);
    fm_reg(0x27, 0x3F);   // start A, both flags on and cleared
    fm_reg(0x24, 0xF0);
    fm_reg(0x25, 0x00);   // A = 960: taken at its next reload
    fm_reg(0x26, 0xFC);   // B: 4 counts, likewise
    EXPECT_EQ(samples_until_status(100), 16);
    EXPECT_EQ(ym2612_read(0, 0), 3);
    fm_reg(0x27, 0x3F);
    EXPECT_EQ(samples_until_status(100), 64);
    EXPECT_EQ(ym2612_read(0, 0), 3);
    // Both stopped and started again between B's ticks: B counts from its divider, A from the start.
    fm_reg(0x27, 0x3C);
    fm_run_single(51);
    fm_reg(0x27, 0x0F);
    EXPECT_EQ(samples_until_status(100), 61);   // B's fourth tick after the start
    EXPECT_EQ(ym2612_read(0, 0), 2);
    fm_reg(0x27, 0x2F);   // B's flag cleared; both run on
    EXPECT_EQ(samples_until_status(100), 4);    // A: the loading sample and 64
    EXPECT_EQ(ym2612_read(0, 0), 1);
}

TEST(FmTimers, TimerBCountsSamplesWhateverTheCalls) {
    for (int first : {4095, 1, 2048}) {
        fm_fresh_chip();
        fm_reg(0x26, 0);
        fm_reg(0x27, 0x0A);
        std::vector<int16_t> l(4096), r(4096);
        ym2612_update(0, l.data(), r.data(), first);
        ym2612_update(0, l.data(), r.data(), 4095 - first);
        EXPECT_EQ(ym2612_read(0, 0), 0) << first;
        ym2612_update(0, l.data(), r.data(), 1);
        EXPECT_EQ(ym2612_read(0, 0), 2) << first;
    }
}

TEST(FmTimers, OverflowReloadsAndFlagResetKeepsItRunning) {
    fm_chip& chip = fm_fresh_chip();
    fm_reg(0x24, 0xFF);
    fm_reg(0x25, 0x02);   // A = 1022: two samples
    fm_reg(0x27, 0x15);
    fm_run_single(2);
    EXPECT_EQ(ym2612_read(0, 0), 0) << "the first sample loads";
    fm_run_single(1);
    EXPECT_EQ(ym2612_read(0, 0), 1);
    EXPECT_EQ(chip.irq, 1);
    EXPECT_EQ(chip.timer_a_counter, 2) << "reloaded by its overflow";
    // 0x15 again: flag cleared; the running timer goes on where it was.
    fm_run_single(1);
    EXPECT_EQ(ym2612_write(0, 1, 0x15), 0);
    EXPECT_EQ(ym2612_read(0, 0), 0);
    fm_run_single(1);
    EXPECT_EQ(ym2612_read(0, 0), 1);
    // 0x10 clears the flag and the run bit: no more overflows.
    ym2612_write(0, 1, 0x10);
    EXPECT_EQ(ym2612_read(0, 0), 0);
    fm_run_single(5);
    EXPECT_EQ(ym2612_read(0, 0), 0);
}

TEST(FmTimers, DisabledFlagLetsTheTimerRunSilently) {
    fm_chip& chip = fm_fresh_chip();
    fm_reg(0x26, 255);
    fm_reg(0x27, 0x02);   // load B, flag not enabled
    fm_run_single(20);
    EXPECT_EQ(ym2612_read(0, 0), 0);
    EXPECT_EQ(chip.timer_b_counter, 12);   // 16 - (20 - 16)
}

TEST(FmTimers, RunBitStartsAFullPeriodOnlyFromStopped) {
    fm_chip& chip = fm_fresh_chip();
    fm_reg(0x27, 0x01);   // A = 0: 1024 samples after the loading one
    fm_run_single(100);
    EXPECT_EQ(chip.timer_a_counter, 925);
    fm_reg(0x25, 0x03);
    fm_reg(0x27, 0x01);   // already running: not restarted
    EXPECT_EQ(chip.timer_a_counter, 925);
    fm_reg(0x27, 0x00);   // stopped
    fm_run_single(100);
    EXPECT_EQ(chip.timer_a_counter, 925);
    fm_reg(0x27, 0x01);   // started again, with the new value
    EXPECT_EQ(chip.timer_a_counter, 1022);
}

TEST(FmTimers, IrqFlagFollowsTheMask) {
    fm_chip& chip = fm_fresh_chip();
    fm_reg(0x24, 0xFF);
    fm_reg(0x25, 0x03);
    fm_reg(0x26, 0xFF);
    fm_reg(0x27, 0x0F);
    fm_run_single(16);
    EXPECT_EQ(ym2612_read(0, 0), 3);
    EXPECT_EQ(chip.irq, 1);
    fm_reg(0x27, 0x10);   // clears A; B still up
    EXPECT_EQ(chip.irq, 1);
    fm_reg(0x27, 0x20);
    EXPECT_EQ(chip.irq, 0);
}

TEST(FmCsm, TimerAOverflowKeysChannel3ForOneSample) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(2, 4, 1083, 0xC0);
    fm_reg(0x24, 0xFF);
    fm_reg(0x25, 0x00);   // A = 1020: an overflow every four samples
    fm_reg(0x27, 0x81);   // CSM, load A; the flag itself stays off
    fm_run_single(4);     // the loading sample and three counts
    for (const auto& op : chip.channels[2].op) EXPECT_EQ(op.key, 0);
    fm_run_single(1);
    for (const auto& op : chip.channels[2].op) {
        EXPECT_EQ(op.key, FM_KEY_CSM);
        EXPECT_EQ(op.eg_state, FM_EG_ATTACK);
        EXPECT_EQ(op.phase, 0u);
        EXPECT_EQ(op.att, 0);   // attack 31: full level at once
    }
    EXPECT_EQ(ym2612_read(0, 0), 0);
    // One sample later the CSM key is let go: the release starts.
    fm_run_single(1);
    for (const auto& op : chip.channels[2].op) {
        EXPECT_EQ(op.key, 0);
        EXPECT_EQ(op.eg_state, FM_EG_RELEASE);
    }
    // A key-on written for channel 3 holds it through the CSM key's release.
    fm_key(2, 0xF);
    fm_run_single(3);   // the next overflow
    for (const auto& op : chip.channels[2].op) EXPECT_EQ(op.key, FM_KEY_REGISTER | FM_KEY_CSM);
    fm_run_single(1);
    for (const auto& op : chip.channels[2].op) {
        EXPECT_EQ(op.key, FM_KEY_REGISTER);
        EXPECT_NE(op.eg_state, FM_EG_RELEASE);
    }
    // Other channels are not keyed by the timer.
    for (const auto& op : chip.channels[1].op) EXPECT_EQ(op.key, 0);
}

TEST(FmCsm, SeparateFrequenciesFollowTheExtraRegisters) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(2, 4, 1083, 0xC0);
    fm_reg(0xAD, 0x21); fm_reg(0xA9, 0x00);   // operator 1: block 4, fn 0x100
    fm_reg(0xAE, 0x22); fm_reg(0xAA, 0x00);   // operator 2: fn 0x200
    fm_reg(0xAC, 0x23); fm_reg(0xA8, 0x00);   // operator 3: fn 0x300
    fm_reg(0x27, 0x40);
    fm_reg(0x32, 0x01);   // mark channel 3 again under the new mode
    fm_run_single(1);
    const auto& ch = chip.channels[2];
    // (F-number << block) >> 1 at block 4, multiple 1, in bits 31-12.
    EXPECT_EQ(ch.op[0].inc, (0x100u << 3) << 12);
    EXPECT_EQ(ch.op[2].inc, (0x200u << 3) << 12);
    EXPECT_EQ(ch.op[1].inc, (0x300u << 3) << 12);
    EXPECT_EQ(ch.op[3].inc, (1083u << 3) << 12);
    // Their key codes scale each operator's rates.
    EXPECT_EQ(ch.op[0].kc, 16);
    EXPECT_EQ(ch.op[3].kc, 18);
}
}  // namespace
