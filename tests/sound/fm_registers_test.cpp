// Register decoding through the ports: which writes change which fields, and
// which change nothing at all.
#include "fm_test_util.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>

namespace {
// Raw byte copy of a whole chip; same_as compares every byte, so a change to any field fails, not
// only to the fields a case names.
struct snapshot {
    std::vector<unsigned char> bytes;
    explicit snapshot(const fm_chip& chip) : bytes(sizeof chip) { std::memcpy(bytes.data(), &chip, sizeof chip); }
    bool same_as(const fm_chip& chip) const { return std::memcmp(bytes.data(), &chip, sizeof chip) == 0; }
};

// Writes (port, value) in order.
using writes = std::vector<std::pair<int, int>>;

struct no_effect_case {
    const char* what;
    writes w;
};

// Each case starts from a fresh chip with both address latches at 0 and expects its writes to
// leave every byte unchanged.
TEST(FmRegisters, WritesThatChangeNothing) {
    const no_effect_case cases[] = {
        {"data before any address: register 0 of bank 0", {{1, 0x55}}},
        {"bank 1 A8-AE", {{2, 0xA8}, {3, 0x12}, {2, 0xA9}, {3, 0x34}, {2, 0xAC}, {3, 0x3F}, {2, 0xAE}, {3, 0x22}}},
        {"bank 1 0x20-0x2F", {{2, 0x27}, {3, 0xFF}, {2, 0x28}, {3, 0xF0}, {2, 0x2B}, {3, 0x80}, {2, 0x2A}, {3, 0x7F},
                              {2, 0x24}, {3, 0xFF}, {2, 0x26}, {3, 0x10}}},
        {"key on of channel code 3", {{0, 0x28}, {1, 0xF3}, {1, 0xF7}}},
        {"channel registers with low bits 3",
         {{0, 0x33}, {1, 0x7F}, {0, 0x43}, {1, 0x00}, {0, 0x53}, {1, 0x1F}, {0, 0xA3}, {1, 0xFF}, {0, 0xA7}, {1, 0x3F},
          {0, 0xB3}, {1, 0x07}, {0, 0xB7}, {1, 0x00}, {2, 0xB3}, {3, 0x07}}},
        {"unused mode registers", {{0, 0x20}, {1, 0xFF}, {0, 0x21}, {1, 0xFF}, {0, 0x23}, {1, 0xFF},
                                   {0, 0x29}, {1, 0xFF}, {0, 0x2C}, {1, 0xFF}, {0, 0x2F}, {1, 0xFF}}},
        {"B8-BF and C0 up", {{0, 0xB8}, {1, 0xFF}, {0, 0xBE}, {1, 0xFF}, {0, 0xC0}, {1, 0xFF}, {0, 0xFF}, {1, 0xFF}}},
        {"registers below 0x20", {{0, 0x00}, {1, 0xFF}, {0, 0x1F}, {1, 0xFF}}},
    };
    for (const auto& c : cases) {
        fm_chip& chip = fm_fresh_chip();
        chip.address0 = 0;   // as after power-on
        chip.address1 = 0;
        // Address writes of 0 to ports 0 and 2 come before the snapshot, so whatever such a write
        // sets besides the latch is already captured and only the case's own writes are compared.
        ym2612_write(0, 0, 0x00);
        ym2612_write(0, 2, 0x00);
        snapshot before(chip);
        for (auto [port, value] : c.w) ym2612_write(0, port, value);
        // Restore the latches the case moved; everything else must be unchanged.
        chip.address0 = 0;
        chip.address1 = 0;
        EXPECT_TRUE(before.same_as(chip)) << c.what;
    }
}

// check runs on the chip after all of w has been written and makes its own EXPECTs.
struct effect_case {
    const char* what;
    writes w;
    std::function<void(const fm_chip&)> check;
};

TEST(FmRegisters, DecodedFields) {
    // Port 0 or 2 latches a register address for bank 0 or 1, and each data byte on port 1 or 3
    // goes to the latched register, so several data bytes after one address all land there: in the
    // timer case 0x01, 0x02 then 0x80 leave 0x80 << 2 = 0x200, and 0xFF then 0xFE at 0x25 give
    // 0x3FC | 2 = 0x3FE. Register low bits pick the channel (bank 1 adds 3) and bits 2-3 the
    // operator slot.
    const effect_case cases[] = {
        {"TL keeps 7 bits", {{0, 0x40}, {1, 0xFF}}, [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[0].tl, 0x7F); }},
        {"operator offsets: +4 operator 3, +8 operator 2, +C operator 4", {{0, 0x4D}, {1, 0x01}, {0, 0x49}, {1, 0x02}},
         [](const fm_chip& c) {
             // 0x4D has channel low bits 1 and offset 0xC, slot 3; 0x49 has offset 8, slot 2. op
             // is indexed by slot, so slot 1 (offset 4) stays 0.
             EXPECT_EQ(c.channels[1].op[3].tl, 1);
             EXPECT_EQ(c.channels[1].op[2].tl, 2);
             EXPECT_EQ(c.channels[1].op[1].tl, 0);
         }},
        {"bank 1 reaches channel 4", {{2, 0x42}, {3, 0x10}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[5].op[0].tl, 0x10); EXPECT_EQ(c.channels[2].op[0].tl, 0); }},
        {"multiple and detune mark the channel", {{0, 0x39}, {1, 0x7F}},
         [](const fm_chip& c) {
             // 0x7F splits into multiple 15 in bits 0-3 and detune 7 in bits 4-6, and marks the
             // channel dirty.
             EXPECT_EQ(c.channels[1].op[2].mul, 15);
             EXPECT_EQ(c.channels[1].op[2].dt, 7);
             EXPECT_EQ(c.channels[1].dirty, 1);
         }},
        {"attack rate and key scale", {{0, 0x50}, {1, 0xDF}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[0].ks, 3); EXPECT_EQ(c.channels[0].op[0].ar, 31); }},
        {"decay and sustain rates, tremolo bit", {{0, 0x61}, {1, 0x8A}, {0, 0x71}, {1, 0xFF}},
         [](const fm_chip& c) {
             // 0x8A: bit 7 sets am_on and the low 5 bits give 10; 0xFF at 0x71 keeps its low 5
             // bits, 31.
             EXPECT_EQ(c.channels[1].op[0].d1r, 10);
             EXPECT_EQ(c.channels[1].op[0].am_on, 1);
             EXPECT_EQ(c.channels[1].op[0].d2r, 31);
         }},
        {"sustain level and release", {{0, 0x80}, {1, 0xF3}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[0].sl, 15); EXPECT_EQ(c.channels[0].op[0].rr, 3); }},
        {"SSG mode keeps 4 bits", {{0, 0x9C}, {1, 0xFB}}, [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[3].ssg, 0xB); }},
        {"frequency: high byte latched, low byte applies", {{0, 0xA4}, {1, 0x22}, {0, 0xA0}, {1, 0x69}},
         [](const fm_chip& c) {
             // 0xA4 only latches 0x22; the write to 0xA0 combines it with 0x69 into 0x2269 and
             // marks the channel dirty.
             EXPECT_EQ(c.channels[0].fnum_high, 0x22);
             EXPECT_EQ(c.channels[0].fn_block, 0x2269);
             EXPECT_EQ(c.channels[0].dirty, 1);
         }},
        {"frequency high byte alone changes nothing yet", {{0, 0xA5}, {1, 0x3F}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[1].fn_block, 0); EXPECT_EQ(c.channels[1].fnum_high, 0x3F); }},
        {"block 7 top frequency", {{2, 0xA6}, {3, 0x3F}, {2, 0xA2}, {3, 0xFF}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[5].fn_block, 0x3FFF); }},
        {"channel 3 extra frequencies", {{0, 0xAD}, {1, 0x1C}, {0, 0xA9}, {1, 0x80}},
         [](const fm_chip& c) {
             // 0xAD then 0xA9 fill the second of channel 3's extra frequency pairs with 0x1C80 and
             // mark channels[2] dirty, leaving channels[1] untouched although 0xA9's low bits are
             // 1.
             EXPECT_EQ(c.ch3_fnum_high[1], 0x1C);
             EXPECT_EQ(c.ch3_fn_block[1], 0x1C80);
             EXPECT_EQ(c.channels[2].dirty, 1);
             EXPECT_EQ(c.channels[1].fn_block, 0);
         }},
        {"algorithm and feedback", {{0, 0xB0}, {1, 0x3D}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].algorithm, 5); EXPECT_EQ(c.channels[0].feedback, 7); }},
        {"feedback 1", {{0, 0xB1}, {1, 0x08}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[1].feedback, 1); EXPECT_EQ(c.channels[1].algorithm, 0); }},
        {"pan left only", {{0, 0xB4}, {1, 0x80}}, [](const fm_chip& c) { EXPECT_EQ(c.channels[0].pan, 2); }},
        {"pan right only, with the LFO's depths", {{2, 0xB6}, {3, 0x7F}},
         [](const fm_chip& c) {
             // 0x7F: bits 6-7 give pan 1 (0x80 gives 2, so pan is the top two bits), bits 4-5 ams
             // 3, bits 0-2 pms 7.
             EXPECT_EQ(c.channels[5].pan, 1);
             EXPECT_EQ(c.channels[5].ams, 3);
             EXPECT_EQ(c.channels[5].pms, 7);
         }},
        {"no tremolo at AMS 0", {{0, 0xB4}, {1, 0xC5}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].ams, 0); EXPECT_EQ(c.channels[0].pms, 5); }},
        {"LFO rate and enable", {{0, 0x22}, {1, 0x0B}}, [](const fm_chip& c) { EXPECT_EQ(c.lfo_period, 67); }},
        {"LFO disabled", {{0, 0x22}, {1, 0x07}}, [](const fm_chip& c) { EXPECT_EQ(c.lfo_period, 0); }},
        {"tremolo enable of one operator", {{0, 0x64}, {1, 0x80}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[1].am_on, 1); EXPECT_EQ(c.channels[0].op[0].am_on, 0); }},
        {"DAC value and enable", {{0, 0x2A}, {1, 0x80}, {0, 0x2B}, {1, 0xFF}},
         [](const fm_chip& c) { EXPECT_EQ(c.dac_value, 0); EXPECT_EQ(c.dac_enable, 1); }},
        {"timer A value from 0x24 and 0x25", {{0, 0x24}, {1, 0xFF}, {0, 0x25}, {1, 0xFE}},
         [](const fm_chip& c) { EXPECT_EQ(c.timer_a_value, 0x3FE); }},
        {"several data bytes after one address", {{0, 0x24}, {1, 0x01}, {1, 0x02}, {1, 0x80}},
         [](const fm_chip& c) { EXPECT_EQ(c.timer_a_value, 0x200); }},
        {"key on 0xF0 keys channel 1", {{0, 0x28}, {1, 0xF0}},
         [](const fm_chip& c) {
             // Key-on byte 0xF0: bits 4-7 key all four operators and low bits 0 select
             // channels[0]; 0xF4 selects channels[3] instead.
             for (const auto& op : c.channels[0].op) EXPECT_EQ(op.eg_state, FM_EG_ATTACK);
             for (const auto& op : c.channels[3].op) EXPECT_EQ(op.key, 0);
         }},
        {"key on 0xF4 keys channel 4", {{0, 0x28}, {1, 0xF4}},
         [](const fm_chip& c) {
             for (const auto& op : c.channels[3].op) EXPECT_EQ(op.eg_state, FM_EG_ATTACK);
             for (const auto& op : c.channels[0].op) EXPECT_EQ(op.key, 0);
         }},
        {"key bits 4-7 are operators 1, 2, 3, 4", {{0, 0x28}, {1, 0x21}},
         [](const fm_chip& c) {
             // Key bit 5 with channel code 1 sets FM_KEY_REGISTER on that one operator of
             // channels[1] only.
             EXPECT_EQ(c.channels[1].op[2].key, FM_KEY_REGISTER);   // operator 2 sits in slot 2
             EXPECT_EQ(c.channels[1].op[1].key, 0);
         }},
        {"SSG attack bit starts the output inverted", {{0, 0x90}, {1, 0x0C}, {0, 0x28}, {1, 0x10}},
         [](const fm_chip& c) { EXPECT_EQ(c.channels[0].op[0].ssg_inv, 1); }},
    };
    for (const auto& c : cases) {
        fm_chip& chip = fm_fresh_chip();
        for (auto [port, value] : c.w) ym2612_write(0, port, value);
        // Set before check so a failing EXPECT names the case.
        SCOPED_TRACE(c.what);
        c.check(chip);
    }
}

// All eight port numbers read back the status for each value 0-3.
TEST(FmRegisters, StatusReadsTheSameAtAllPorts) {
    fm_chip& chip = fm_fresh_chip();
    for (int status : {0, 1, 2, 3}) {
        chip.status = status;
        for (int port = 0; port < 8; ++port) EXPECT_EQ(ym2612_read(0, port), status) << port;
    }
}

// Builds up key-on, DAC, register 0x27 and running envelope state over 10 samples so reset has
// something to undo.
TEST(FmRegisters, ResetRestoresPowerOnState) {
    fm_chip& chip = fm_fresh_chip();
    fm_single_operator_voice(0, 4, 1083, 0x80);
    fm_key(0, 0xF);
    fm_reg(0x2B, 0x80);
    fm_reg(0x2A, 0x40);
    fm_reg(0x27, 0xC5);
    fm_run_single(10);
    ym2612_reset(0);
    // Power-on values: irq_mask 3, every channel pan 3, every operator released at attenuation
    // 0x3FF with key and TL 0.
    EXPECT_EQ(chip.mode, 0);
    EXPECT_EQ(chip.status, 0);
    EXPECT_EQ(chip.irq_mask, 3);
    EXPECT_EQ(chip.timer_a_counter, 0);
    EXPECT_EQ(chip.dac_enable, 0);
    EXPECT_EQ(chip.dac_value, 0);   // a resting DAC is silent
    for (const auto& ch : chip.channels) {
        EXPECT_EQ(ch.pan, 3);
        EXPECT_EQ(ch.algorithm, 0);
        EXPECT_EQ(ch.fn_block, 0);
        for (const auto& op : ch.op) {
            EXPECT_EQ(op.eg_state, FM_EG_RELEASE);
            EXPECT_EQ(op.att, 0x3FF);
            EXPECT_EQ(op.key, 0);
            EXPECT_EQ(op.tl, 0);
        }
    }
    // With every operator fully attenuated and the DAC off, 64 rendered samples are zero on both
    // sides.
    auto s = fm_render(64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(s.left[i] | s.right[i], 0);
}
}  // namespace
