// The YM2612's state as the machine record holds it: the chip, channel and
// operator records with the chip's own rate and frequency tables. Plain
// data (tables by index, no host pointer); the chip itself is in sound/.
#pragma once
#include <array>
#include <cstdint>

// Entries of a chip's rate tables (94), then 32 zeros: a rate register of 0
// starts there, so every step it gives is 0.
inline constexpr int kFmRateEntries = 94;
inline constexpr int kFmZeroRate = kFmRateEntries;
inline constexpr int kFmRateTable = kFmRateEntries + 32;

// Envelope states.
enum : int32_t {
    FM_ENV_OFF = 0, FM_ENV_RELEASE, FM_ENV_SUSTAIN, FM_ENV_DECAY, FM_ENV_ATTACK,
    FM_ENV_SSG_SUSTAIN, FM_ENV_SSG_DECAY, FM_ENV_SSG_ATTACK
};
// Indexes of rate_start.
enum : int { FM_RATE_ATTACK = 0, FM_RATE_DECAY, FM_RATE_SUSTAIN, FM_RATE_RELEASE };

struct fm_operator {
    int32_t detune;         // row of fm_detune_table, 0-7
    int32_t mul;            // from fm_multiple_table
    int32_t tl;             // total level in units (0-4095)
    int32_t level;          // attenuation in use
    int32_t ks_shift;       // 3 - key-scale register value
    int32_t rate_start[4];  // start of each rate in its table (attack: fm_attack_rates, others: fm_decay_rates)
    int32_t sl;             // counter value where decay gives way to sustain
    int32_t ssg;            // bit 3 on, 2 attack-to-sustain, 1 alternate, 0 hold
    int32_t ks_index;       // key code >> ks_shift as last used for the steps
    int32_t attack_step, decay_step, sustain_step, release_step;
    uint32_t phase;         // 32-bit accumulator; bits 13-23 index the sine table
    int32_t step;           // phase increment; -1 on operator 1 marks the channel
    int32_t env_state;
    int32_t env_counter, env_end, env_step;
    int32_t am_on;          // all ones when the LFO's tremolo applies (reg 0x60 bit 7)
    int32_t am;             // tremolo in use (attenuation units), set per run
};

// Where an operator's output goes.
enum : uint8_t { FM_TO_INPUT2 = 0, FM_TO_INPUT3, FM_TO_INPUT4, FM_TO_OUT, FM_TO_ALL_INPUTS };

struct fm_channel {
    // Register order: operator 1, operator 3, operator 2, operator 4.
    std::array<fm_operator, 4> op;
    int32_t pan;            // bit 1 left, bit 0 right
    int32_t algorithm;      // 0-7
    int32_t feedback;       // right shift of operator 1's self-modulation; 0 = none
    int32_t op1_out;        // operator 1's last output
    std::array<uint8_t, 4> dest;  // by operator number 1-4 (not register order)
    int32_t fc;             // phase-step base
    int32_t fnum_high;      // latched block and frequency-number high bits
    int32_t key_code;       // 5 bits
    int32_t fn_block;       // block << 11 | frequency number, as last written
    int32_t ams;            // tremolo depth: right shift of the LFO's AM (8 = none)
    int32_t pms;            // vibrato depth 0-7
};

struct fm_chip {
    int index;
    int clock;
    int rate;
    int32_t freq_base;
    uint8_t address0;       // port 0 address latch
    int irq;                // IRQ flag
    int irq_mask;
    int status;             // bit 0 timer A overflow, bit 1 timer B overflow
    int mode;               // last value written to register 0x27
    // Timers: the period registers, and samples left to the next overflow
    // (meaningful while the run bit in mode is set).
    int32_t timer_a_value, timer_a_counter;
    int32_t timer_b_value, timer_b_counter;
    std::array<std::array<int32_t, 32>, 8> fm_detune_table;
    std::array<int32_t, kFmRateTable> fm_attack_rates;
    std::array<int32_t, kFmRateTable> fm_decay_rates;
    std::array<int32_t, 3> ch3_fc;
    std::array<int32_t, 3> ch3_fnum_high;
    std::array<int32_t, 3> ch3_key_code;
    std::array<int32_t, 2048> fm_fnum_table;
    std::array<fm_channel, 6> channels;
    uint8_t address1;       // port 1 address latch
    int dac_enable;
    int32_t dac_value;      // signed 9-bit output: (register 0x2A - 0x80) * 2
    std::array<int32_t, 3> ch3_fn_block;   // channel 3's per-operator block << 11 | frequency number
    // LFO: a 128-step cycle, one step every lfo_period samples while enabled.
    int32_t lfo_period;     // 0 = disabled (held at step 0)
    int32_t lfo_count;      // samples into the current step
    int32_t lfo_step;       // 0-127
    int32_t lfo_am;         // tremolo of this step at full depth (attenuation units)
    int32_t lfo_pm;         // vibrato position of this step (0-31)
    // Emulated time, in master clocks from the start of the frame's line 0
    // (sound.cpp rebases it every frame): where the next sample starts, and
    // when the busy flag of the last data write clears.
    int32_t master_pos;
    int32_t busy_until;
};
