// The Z80's part of the machine record: the chip's registers, its memory
// image, and the lines and bank register the 68000 drives. Plain data; the
// core is in z80/, the glue that wires it into the console in machine/.
#pragma once
#include <cstdint>
#include "base/z80_cpu.h"

// base/machine_state.h binds the names z80_ram, z80_bank, z80_running,
// z80_reset_held and z80_sync_clock to it.
struct cpuz80_part {
    z80_regs core;             // the core's registers between slices
    uint8_t ram[0x10000];      // the Z80 memory image; its first 8 KB are Z80 RAM
    uint32_t bank;             // 68000 address of the window at 0x8000 (bits 15-23)
    uint32_t running;          // 1 while the 68000 does not request the Z80's bus
    uint32_t reset_held;       // 1 while the reset line is asserted
    int32_t sync_clock;        // master clocks (from cpu68k_clocks 0) up to which the Z80 has run
    uint32_t window_wait;      // master clocks of window wait states not yet whole Z80 cycles
};
