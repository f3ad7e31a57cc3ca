// The PSG: the chip itself (three square-wave tones and the 16-bit noise
// shift register, counted at clock / 16 in master clocks, volume in 2 dB
// steps), whose output psg_advance integrates over the FM chip's sample
// periods; and the decoder for the separate tone outputs, which turns the
// bytes either processor writes into a frequency in Hz and a volume per
// channel and delivers changed channels to a callback, at once or, in
// deferred mode, collected until psg_flush. The record lives in the machine
// record (psg_state); psg_reset clears the chip.
#pragma once
#include <cstdint>

using psg_callback_fn = void (*)(int channel, int frequency, int volume);

struct psg_record {
    int frequency[4];      // Hz, 0 = silent; entry 3 is the noise channel
    int volume[4];         // 0-240: (15 - attenuation) * 16
    int deferred;          // 1: changes wait for psg_flush; 0: delivered at once
    int noise_mode;        // shift-rate field of the last noise-control byte
    int latch;             // last tone-latch byte (0x80-0x8F, 0xA0-0xAF, 0xC0-0xCF)
    int dirty;             // one bit per channel changed since the last flush

    // The chip.
    uint16_t tone[3];      // 10-bit periods
    uint8_t atten[4];      // 4-bit attenuations (15 = off)
    uint8_t noise_ctrl;    // bit 2 white, bits 1-0 shift rate
    uint8_t reg_latch;     // register the data bytes go to: channel * 2 + (1 = volume)
    uint16_t lfsr;         // noise shift register; its bit 0 is the noise output
    uint8_t out[4];        // each channel's output bit (entry 3: the noise counter's flip-flop)
    int32_t next_edge[4];  // master clock of each counter's next reload (-1: none)
    // Master clocks (from the start of the frame's line 0): how far the
    // output is integrated, where the current FM sample period ends, and the
    // integral of the output since it began (level x master clocks).
    int32_t pos;
    int32_t bin_end;
    int32_t bin_acc;
};

// Level of a channel at attenuation 0; each step down is 2 dB.
inline constexpr int kPsgFullLevel = 8000;

// Where changed channels go (the front end's tone output); null: nowhere.
// Not machine state: the front end sets it when its output starts.
extern psg_callback_fn psg_callback;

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

// Delivers the dirty channels (order 0-3) when deferred, clears dirty, then
// sets deferred to mode unless mode is 2.
void psg_flush(int mode);
