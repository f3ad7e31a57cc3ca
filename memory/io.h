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
    // The six-button pad: its extra buttons and the TH-counting cycle.
    int32_t x, y, z, mode;                            // 1 while held
    int32_t kind;                                     // PAD_KIND_*
    int32_t th_phase;                                 // TH changes since the cycle restarted
    uint32_t th_frame, th_clock;                      // emulated time of the last TH change
};

// What is plugged into a port; all zero is a three-button pad.
enum : int32_t { PAD_KIND_3 = 0, PAD_KIND_6 = 1, PAD_KIND_NONE = 2 };

// pad_state (machine/machine.h): [0] is port 1, [1] port 2, [2] the
// expansion port (no buttons). All zero at start; io_reset clears the
// registers and the six-button cycle but not the buttons, which the
// keyboard holds, nor what is plugged in.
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

// A six-button pad counts the changes of TH (bit 6 of the data port); the
// third TH-low read of a cycle shows bits 0-3 clear (the pad's mark), the
// fourth TH-high read the extra buttons (Mode, X, Y, Z in bits 3-0), the
// fourth TH-low read bits 0-3 set. The cycle restarts when TH has not
// changed for this long, in emulated time (about 1.5 ms of the 68000's clock).
uint32_t io_six_button_timeout_cycles();
