// The I/O page at 0xA10000: the version register, the data and control
// registers of the three ports (pads 1 and 2, and the expansion port with
// nothing connected), and pad_state, which the keyboard writes and the data
// ports read (three-button protocol: TH, bit 6, selects which half of the
// buttons a read shows). The chip answers on odd addresses; even ones
// mirror them, and a word read shows the byte in both halves.
#pragma once
#include <cstdint>

struct pad_record {
    int32_t a, b, c, up, down, left, right, start;   // 1 while held
    int32_t data_latch;                               // last byte written to the data register
    int32_t control;                                  // control register: bits 0-6 set are outputs
};

// pad_state (machine/machine.h): [0] is port 1, [1] port 2, [2] the
// expansion port (no buttons). All zero at start; io_reset clears the
// registers but not the buttons, which the keyboard holds.
constexpr int kIoPorts = 3;

void io_reset();

// The version register: bit 7 overseas (else Japan), bit 6 PAL (50 Hz), bit
// 5 no expansion unit, bits 0-3 the version (0). 0xA0 on the default model.
uint32_t io_version();

// The six handlers of the I/O row of mem68k_map (page 0xA10).
uint32_t io_fetch_byte(uint32_t address);
uint32_t io_fetch_word(uint32_t address);
uint32_t io_fetch_long(uint32_t address);
void io_store_byte(uint32_t address, uint32_t value);
void io_store_word(uint32_t address, uint32_t value);
void io_store_long(uint32_t address, uint32_t value);

// The byte a read of port n's data register shows now (n = 0, 1 or 2):
// output bits as written, input bits as the pins are (pulled up when
// nothing drives them), bit 7 as written.
uint32_t io_pad_read(int n);
