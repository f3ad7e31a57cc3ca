// The I/O page at 0xA10000: the version register, the data and control
// registers of the three ports (pads 1 and 2, and the expansion port with
// nothing connected), and pad_state, which the keyboard writes and the data
// ports read (three-button protocol: TH, bit 6, selects which half of the
// buttons a read shows). The chip answers on odd addresses; even ones
// mirror them, and a word read shows the byte in both halves.
#pragma once
#include <cstdint>
#include "base/io_state.h"

// Clears the registers and the six-button cycle, not the buttons (the
// keyboard holds them) nor what is plugged in.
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

// A six-button pad counts the changes of TH (bit 6 of the data port); the
// third TH-low read of a cycle shows bits 0-3 clear (the pad's mark), the
// fourth TH-high read the extra buttons (Mode, X, Y, Z in bits 3-0), the
// fourth TH-low read bits 0-3 set. The cycle restarts when TH has not
// changed for this long, in emulated time (about 1.5 ms of the 68000's clock).
uint32_t io_six_button_timeout_cycles();
