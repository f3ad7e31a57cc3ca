// The YM2612 FM chip: the shared lookup tables, the chip, channel and
// operator records, sample synthesis (ym2612_update) at the chip's own rate
// (clock / 144) with the LFO, the signed DAC and each channel's 9-bit output,
// and the register interface the two processors see (ym2612_write /
// ym2612_read), with the two timers counted in the chip's samples. Only chip 0
// is driven by the machine (sound.cpp keeps it in step with emulated time);
// the records of all chips live from ym2612_init to the end of the process.
#pragma once
#include <array>
#include <cstdint>

// Shared tables, built once by ym2612_init. Attenuation is in envelope units
// of 0.0234375 dB; 4096 units span 96 dB.
extern std::array<int32_t, 16384> fm_level_table;     // sign half + attenuation -> amplitude
extern std::array<int32_t, 2048> fm_sine_table;       // phase -> index into fm_level_table
extern std::array<int32_t, 12289> fm_envelope_curve;  // env_counter >> 16 -> attenuation
inline constexpr std::array<int32_t, 16> fm_multiple_table = {1, 2, 4, 6, 8, 10, 12, 14,
                                                             16, 18, 20, 22, 24, 26, 28, 30};
inline constexpr std::array<int32_t, 16> fm_sustain_table = {
    0x10000000, 0x10800000, 0x11000000, 0x11800000, 0x12000000, 0x12800000, 0x13000000, 0x13800000,
    0x14000000, 0x14800000, 0x15000000, 0x15800000, 0x16000000, 0x16800000, 0x17000000, 0x1F800000};
inline constexpr std::array<int32_t, 16> fm_keycode_table = {0, 0, 0, 0, 0, 0, 0, 1,
                                                            2, 3, 3, 3, 3, 3, 3, 3};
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

// Creates count chips zero-filled, builds the shared tables and resets each
// chip. Chip 0 is the machine record's; the others (for tests) are
// allocated. Returns 0, or -1 if the chips already exist or memory runs out.
int ym2612_init(int count, int clock, int rate);
// Number of chips created by ym2612_init (0 before it).
int ym2612_chip_count();
// The chip record (for the sound module, tests and tools); null if absent.
fm_chip* ym2612_chip(int chip);
void ym2612_reset(int chip);
// port: only the two low bits count. Returns the chip's IRQ flag.
int ym2612_write(int chip, int port, int value);
// The status byte, at every port address.
int ym2612_read(int chip, int port);
// Writes n stereo samples and advances the timers and the LFO. Each side is
// the sum of its channels' 9-bit outputs (-256..255 each; the DAC's full
// swing is a full-scale channel).
void ym2612_update(int chip, int16_t* left, int16_t* right, int n);
// Master clocks per sample (the chip's clock is master / 7, a sample 144 of its clocks).
inline constexpr int32_t kFmMasterPerSample = 7 * 144;
// Master clocks the busy flag stays up after a data write (32 cycles of 6 clocks).
inline constexpr int32_t kFmBusyMaster = 7 * 192;

// Pieces shared by the synthesis and register files.
namespace fm {
// freq_base and the chip's own tables.
void build_chip_tables(fm_chip& chip);
// Builds the shared tables once.
void build_shared_tables();
void key_on(fm_channel& ch, int op_index);
void key_off(fm_channel& ch, int op_index);
// The step of rate k (FM_RATE_*) for key-scale index ks.
inline int32_t rate_step(const fm_chip& chip, const fm_operator& op, int k, int ks) {
    const auto& table = k == FM_RATE_ATTACK ? chip.fm_attack_rates : chip.fm_decay_rates;
    return table[static_cast<unsigned>(op.rate_start[k] + ks) % kFmRateTable];
}
// Sets the destinations of the channel's operators from its algorithm.
void rewire(fm_channel& ch);
// Timer steps run by ym2612_update: n samples have passed.
void timer_a_step(fm_chip& chip, int samples);
void timer_b_step(fm_chip& chip, int samples);
// Frequency-dependent steps of the channel are recomputed before its next sample.
inline void mark(fm_channel& ch) { ch.op[0].step = -1; }
// Register-order index of operators 1-4.
inline constexpr int kOpSlot[4] = {0, 2, 1, 3};
}  // namespace fm
