// The YM2612 FM chip (its record, the chip, channels and operators, is in
// base/fm_state.h): sample synthesis (ym2612_update) at the chip's own rate
// (clock / 144) with the chip's phase and envelope generators, log-sine and
// exponent tables, LFO, 14-bit operators, each channel's 9-bit DAC output
// (with the first model's ladder steps when chosen) and the DAC channel, and
// the register interface the two processors see (ym2612_write /
// ym2612_read), with the two timers and CSM counted in the chip's samples.
// Only chip 0 is driven by the machine (sound.cpp keeps it in step with
// emulated time); the records of all chips live from ym2612_init to the end
// of the process.
#pragma once
#include <array>
#include <cstdint>
#include "base/fm_state.h"

// ---- Interface.

// Creates count chips zero-filled, builds the shared tables and resets each
// chip. Chip 0 is the machine record's; the others (for tests) are
// allocated. Returns 0, or -1 if the chips already exist or memory runs out.
int ym2612_init(int count, int clock, int rate);
// Number of chips created by ym2612_init (0 before it).
int ym2612_chip_count();
// Frees the allocated chips and counts none again (a library about to be
// unloaded); ym2612_init may create them anew.
void ym2612_release();
// The chip record (for the sound module, tests and tools); null if absent.
fm_chip* ym2612_chip(int chip);
void ym2612_reset(int chip);
// port: only the two low bits count. Returns the chip's IRQ flag.
int ym2612_write(int chip, int port, int value);
// The status byte, at every port address.
int ym2612_read(int chip, int port);
// Writes n stereo samples and advances the envelopes, timers and the LFO.
// Each side is the sum of the six channels' DAC levels: a channel's 9-bit
// output (-256..255; the DAC's full swing is a full-scale channel), moved
// away from zero by the ladder steps when they are on.
void ym2612_update(int chip, int16_t* left, int16_t* right, int n);
// The first model's discrete YM2612 (on, the default) or the later
// integrated chip (off): whether its DAC's ladder steps shape the output.
// Applies to every chip.
void ym2612_set_ladder(bool on);
bool ym2612_ladder();
// The ladder's step: a non-negative 9-bit level is heard this much higher,
// a negative one this much lower plus one (as a ones'-complement DAC).
inline constexpr int32_t kFmLadderStep = 4;
// Master clocks per sample (the chip's clock is master / 7, a sample 144 of its clocks).
inline constexpr int32_t kFmMasterPerSample = 7 * 144;
// Master clocks the busy flag stays up after a data write (32 cycles of 6 clocks).
inline constexpr int32_t kFmBusyMaster = 7 * 192;

// Pieces shared by the synthesis, envelope, table and register files.
namespace fm {
// The chip's tables, built once by ym2612_init.
// Quarter-wave log-sine: -log2(sin) in 1/256 steps (12 bits), 256 entries.
extern std::array<uint16_t, 256> log_sine;
// 2^(-x/256) fractions: the exponent table's 10-bit mantissas, 256 entries.
extern std::array<uint16_t, 256> exponent;
// Whole wave: 10-bit phase -> log-sine of its quarter, plus kNegative when negative.
extern std::array<uint16_t, 1024> wave;
// Log-sine + attenuation (with kNegative) -> signed 14-bit operator output.
extern std::array<int16_t, 2 * 8192> level;
inline constexpr int kNegative = 8192;
// Envelope increments (8 steps) and the counter's shift for each rate 0-63.
struct eg_rate_tables {
    uint8_t increment[64][8];
    uint8_t shift[64];
};
extern const eg_rate_tables kEgRates;
// Detune in phase-step units by magnitude 0-3 and key code.
extern const uint8_t kDetune[4][32];
// Low two key-code bits by frequency-number bits 10-7.
extern const uint8_t kKeyCodeLow[16];

void build_tables();
// Key code of a block << 11 | frequency number.
inline int32_t key_code(int32_t fn_block) { return ((fn_block >> 9) & 0x1C) | kKeyCodeLow[(fn_block >> 7) & 15]; }
// The effective envelope rate (0-63) of the operator's current phase.
int32_t eg_rate(const fm_operator& op);
void key_on(fm_operator& op, int32_t who);
void key_off(fm_operator& op, int32_t who);
// Total attenuation in log-sine steps (0-4092) of the operator with the
// tremolo am, as the output stage adds it to the log-sine.
int32_t total_attenuation(const fm_operator& op, int32_t am);
// One envelope tick of the operator with the global counter's value c.
// Returns true when an SSG repeat restarted the phase.
bool eg_tick(fm_operator& op, uint32_t c);
// The operator's envelope over a run of n samples whose first tick comes
// before sample first (later ticks every 3 samples), counter values from c.
// Returns the total attenuation when it stays the same all through (att is
// not written); else each sample's into att[0..n) and kEgVaries, or
// kEgRestarts when an SSG repeat restarts the phase at a sample, whose entry
// then carries kPhaseRestart.
inline constexpr int32_t kEgVaries = -1;
inline constexpr int32_t kEgRestarts = -2;
inline constexpr int16_t kPhaseRestart = 0x4000;
int32_t eg_run(fm_operator& op, int32_t am, uint32_t c, int first, int n, int16_t* att);
// Timer steps run by ym2612_update: n samples have passed.
void timer_a_step(fm_chip& chip, int samples);
void timer_b_step(fm_chip& chip, int samples);
// Frequency-dependent steps of the channel are made again before its next sample.
inline void mark(fm_channel& ch) { ch.dirty = 1; }
// Register-order index of operators 1-4.
inline constexpr int kOpSlot[4] = {0, 2, 1, 3};
}  // namespace fm
