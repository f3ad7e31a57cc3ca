// The PSG: the chip itself (three square-wave tones and the 16-bit noise
// shift register, counted at clock / 16 in master clocks, volume in 2 dB
// steps), whose output psg_advance integrates over the FM chip's sample
// periods; and the decoder for the separate tone outputs, which turns the
// bytes either processor writes into a frequency in Hz and a volume per
// channel and marks the channels that changed until psg_flush takes them
// (once a frame, for the front end's tone output). The record lives in the
// machine record (psg_state); psg_reset clears the chip.
#pragma once
#include <cstdint>
#include "base/psg_state.h"

// Level of a channel at attenuation 0; each step down is 2 dB.
inline constexpr int kPsgFullLevel = 8000;

// A channel's tone as the separate tone outputs play it.
struct psg_change {
    int channel;           // 0-2 tones, 3 noise
    int frequency;         // Hz, 0 = silent
    int volume;            // 0-240
};

// One byte written to the PSG port (0xC00011 for the 68000, 0x7F11 for the Z80).
void psg_write(uint8_t b);

// Silences the chip (every attenuation 15, the noise register 0x8000) and
// starts its time at master clock `at` (the start of an FM sample period).
void psg_reset(int32_t at);
// Integrates the chip's output up to master clock `to`: each FM sample period
// [bin_end - 1008, bin_end) that ends by then writes its mean level (0 to
// 4 x kPsgFullLevel) to out[k++] while k < capacity. Returns k.
int psg_advance(int32_t to, int16_t* out, int capacity);
// Moves the chip's time by -shift master clocks (the frame's end).
void psg_rebase(int32_t shift);

// The channels changed since the last flush, in order 0-3, into out (room
// for 4); returns how many, and clears the marks.
int psg_flush(psg_change* out);
