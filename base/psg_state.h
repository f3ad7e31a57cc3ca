// The PSG's state as the machine record holds it: the chip's registers,
// counters and output integration, and the decoder for the separate tone
// outputs. Plain data; the chip itself is in sound/psg.cpp.
#pragma once
#include <cstdint>

struct psg_record {
    int frequency[4];      // Hz, 0 = silent; entry 3 is the noise channel
    int volume[4];         // 0-240: (15 - attenuation) * 16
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
