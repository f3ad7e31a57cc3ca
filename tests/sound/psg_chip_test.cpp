// The PSG chip: the 16-bit noise register's white and periodic sequences,
// the tone periods that hold the output high, and the integration of its
// output over the FM chip's sample periods.
#include "machine/machine.h"
#include "sound/psg.h"
#include "sound/sound.h"
#include "sound/ym2612.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
constexpr int32_t kNoiseHalf = 16 * 16 * 15;   // rate 0: a reload every 16 counts of 16 clocks

class PsgChip : public ::testing::Test {
protected:
    void SetUp() override {
        sound_stop();
        psg_reset(0);
    }
    // The chip's time moves to master clock t (returns the periods completed).
    int advance(int32_t t) {
        bins.resize(static_cast<size_t>(t / kFmMasterPerSample) + 2);
        return psg_advance(t, bins.data(), static_cast<int>(bins.size()));
    }
    std::vector<int16_t> bins;
};

TEST_F(PsgChip, NoiseSequencesRepeatAfterTheirPeriods) {
    struct noise_case {
        uint8_t control;
        int period;   // shifts until the register is 0x8000 again
    };
    for (noise_case c : {noise_case{0xE4, 57337}, {0xE0, 16}}) {
        psg_reset(0);
        psg_write(c.control);   // resets the register to 0x8000
        EXPECT_EQ(psg_state.lfsr, 0x8000);
        // Shift k comes with the counter's k-th rising reload, at (2k - 1) reloads.
        int32_t at = 0;
        int first_return = 0;
        for (int k = 1; k <= c.period && first_return == 0; ++k) {
            at = (2 * k - 1) * kNoiseHalf;
            psg_state.pos = at - 1;           // only the reload at `at` lies ahead
            psg_state.bin_end = at;
            psg_state.next_edge[3] = at;
            psg_state.out[3] = 0;
            advance(at);
            if (psg_state.lfsr == 0x8000) first_return = k;
        }
        EXPECT_EQ(first_return, c.period) << std::hex << int(c.control);
    }
}

TEST_F(PsgChip, PeriodicNoiseIsHighOneShiftInSixteen) {
    psg_write(0xF0);   // noise at full volume
    psg_write(0xE0);   // periodic, rate 0
    const int32_t span = 16 * 2 * kNoiseHalf * 4;   // four whole cycles of 16 shifts
    const int n = advance(span);
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += bins[i];
    // One shift period in sixteen at full level.
    EXPECT_NEAR(static_cast<double>(sum) / n, kPsgFullLevel / 16.0, kPsgFullLevel * 0.005);
}

TEST_F(PsgChip, TonePeriodsZeroAndOneHoldTheOutputHigh) {
    for (int period : {0, 1, 2}) {
        psg_reset(0);
        psg_write(0x90);                                  // channel 0 at full volume
        psg_write(static_cast<uint8_t>(0x80 | period));   // period low bits
        psg_write(0x00);
        const int n = advance(200 * kFmMasterPerSample);
        ASSERT_EQ(n, 200);
        long sum = 0;
        for (int i = 0; i < n; ++i) sum += bins[i];
        if (period < 2) EXPECT_EQ(sum, 200L * kPsgFullLevel) << period;
        else EXPECT_NEAR(sum, 100L * kPsgFullLevel, kPsgFullLevel) << "a square at half duty";
    }
}

TEST_F(PsgChip, DataBytesReachTheLatchedRegister) {
    psg_write(0xD0 | 7);   // channel 2's volume latched
    psg_write(0x03);       // a data byte rewrites it
    EXPECT_EQ(psg_state.atten[2], 3);
    psg_write(0xA5);       // channel 1's tone: low bits 5
    psg_write(0x3F);       // high bits
    EXPECT_EQ(psg_state.tone[1], 0x3F5);
    psg_write(0xE3);
    psg_write(0x06);       // a data byte to the noise register: white, rate 2, and a reset
    EXPECT_EQ(psg_state.noise_ctrl, 6);
    EXPECT_EQ(psg_state.lfsr, 0x8000);
}
}  // namespace
