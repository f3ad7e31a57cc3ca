// The I/O page at 0xA10000: the version register, the two pads' data and
// control ports, and pad_state, which the keyboard writes and the data ports
// read (three-button protocol: bit 6 of the last data write selects which
// half of the buttons a read shows).
#pragma once
#include <cstdint>

struct pad_record {
    int32_t a, b, c, up, down, left, right, start;   // 1 while held
    int32_t data_latch;                               // last byte written to the data port
};

// pad_state (machine/machine.h): [0] is pad 1, [1] pad 2. All zero at start;
// nothing resets them.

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

// The byte a read of pad n's data port shows now (n = 0 or 1).
uint32_t io_pad_read(int n);
