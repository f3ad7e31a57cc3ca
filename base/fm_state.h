// The YM2612's state as the machine record holds it: the chip, channel and
// operator records as the chip keeps them (registers as written, phase and
// envelope generators, the last outputs). Plain data, no host pointers; a
// copy replays exactly. The chip itself is in sound/.
#pragma once
#include <array>
#include <cstdint>

// Envelope phases.
enum : int32_t { FM_EG_ATTACK = 0, FM_EG_DECAY, FM_EG_SUSTAIN, FM_EG_RELEASE };
// Who holds an operator keyed on (fm_operator::key bits).
enum : int32_t { FM_KEY_REGISTER = 1, FM_KEY_CSM = 2 };

struct fm_operator {
    // Registers as written.
    int32_t dt;          // detune 0-7 (4-7: 1-3 negated)
    int32_t mul;         // multiple 0-15 (0 = one half)
    int32_t tl;          // total level 0-127
    int32_t ks;          // key scale 0-3
    int32_t ar, d1r, d2r;   // attack, first and second decay rates 0-31
    int32_t rr;          // release rate 0-15
    int32_t sl;          // sustain level 0-15
    int32_t ssg;         // SSG-EG: bit 3 on, 2 attack (inverted start), 1 alternate, 0 hold
    int32_t am_on;       // 1: the LFO's tremolo applies
    // Phase generator: the 20-bit counter and its step, both in bits 31-12.
    uint32_t phase;
    uint32_t inc;
    int32_t kc;          // key code 0-31 the step and rates were made for
    // Envelope generator.
    int32_t eg_state;    // FM_EG_*
    int32_t att;         // attenuation 0-1023 (0.09375 dB a step)
    int32_t key;         // FM_KEY_* bits; 0 = keyed off
    int32_t ssg_inv;     // 1: the SSG output is inverted (0x200 - att)
    // The operator's last two 14-bit outputs (operator 1's feedback uses both).
    int32_t out, out_prev;
};

struct fm_channel {
    // Register order: operator 1, operator 3, operator 2, operator 4.
    std::array<fm_operator, 4> op;
    int32_t algorithm;   // 0-7
    int32_t feedback;    // 0-7
    int32_t pan;         // bit 1 left, bit 0 right
    int32_t ams;         // tremolo depth 0-3
    int32_t pms;         // vibrato depth 0-7
    int32_t fn_block;    // block << 11 | frequency number, as last written
    int32_t fnum_high;   // latched block and frequency-number high bits (0xA4)
    int32_t dirty;       // 1: the phase steps are made again before the next sample
};

struct fm_chip {
    int index;
    int clock;
    int rate;               // clock / 144: one sample per 144 of the chip's clocks
    uint8_t address0;       // port 0 address latch
    uint8_t address1;       // port 1 address latch
    int irq;                // IRQ flag
    int irq_mask;
    int status;             // bit 0 timer A overflow, bit 1 timer B overflow
    int mode;               // last value written to register 0x27
    // Timers: the period registers, and samples left to the next overflow
    // (meaningful while the run bit in mode is set).
    int32_t timer_a_value, timer_a_counter;
    int32_t timer_b_value, timer_b_counter;
    // Timer B's divider by 16 runs whether B runs or not: samples left to
    // its next tick (1-16; 0 before the first reset).
    int32_t timer_b_tick;
    std::array<fm_channel, 6> channels;
    // Channel 3's per-operator frequencies (0xA8-0xAE): operators 3, 1, 2.
    std::array<int32_t, 3> ch3_fn_block;
    std::array<int32_t, 3> ch3_fnum_high;
    int32_t dac_enable;     // 1: the DAC replaces channel 6
    int32_t dac_value;      // the DAC's 9-bit level: (register 0x2A - 0x80) * 2
    // LFO: a 128-step cycle, one step every lfo_period samples while enabled.
    int32_t lfo_period;     // 0 = disabled (held at step 0)
    int32_t lfo_count;      // samples into the current step
    int32_t lfo_step;       // 0-127
    int32_t lfo_am;         // tremolo of this step at full depth (attenuation steps, 0-126)
    int32_t lfo_pm;         // vibrato position of this step (0-31)
    // The envelope generator's clock: a tick every 3 samples, each with the
    // next value of the global counter.
    uint32_t eg_counter;
    int32_t eg_wait;        // samples before the next tick (0-2)
    int32_t csm_keyed;      // 1: timer A's CSM key-on is released after the next sample
    // Emulated time, in master clocks from the start of the frame's line 0
    // (sound.cpp rebases it every frame): where the next sample starts, and
    // when the busy flag of the last data write clears.
    int32_t master_pos;
    int32_t busy_until;
};
