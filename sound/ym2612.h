// The YM2612 FM chip: the shared lookup tables (its records are in
// base/fm_state.h), sample synthesis (ym2612_update) at the chip's own rate
// (clock / 144) with the LFO, the signed DAC and each channel's 9-bit output,
// and the register interface the two processors see (ym2612_write /
// ym2612_read), with the two timers counted in the chip's samples. Only chip 0
// is driven by the machine (sound.cpp keeps it in step with emulated time);
// the records of all chips live from ym2612_init to the end of the process.
#pragma once
#include <array>
#include <cstdint>
#include "base/fm_state.h"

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
