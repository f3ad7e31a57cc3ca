// The Z80 side of the machine: the Z80's memory image, the context and range
// lists handed to the core, the bus-request, reset and bank lines the 68000
// drives, and the catch-up that runs the Z80 (at master / 15, the 68000 at
// master / 7) whenever the 68000 reaches a line event or touches the control
// lines.
#pragma once
#include <cstdint>
#include "z80/z80.h"

// The Z80's part of the machine record; machine/machine.h binds the names
// z80_ram, z80_bank, z80_running, z80_reset_held and z80_sync_clock to it.
struct cpuz80_part {
    z80_regs core;             // the core's registers between slices
    uint8_t ram[0x10000];      // the Z80 memory image; its first 8 KB are Z80 RAM
    uint32_t bank;             // 68000 address of the window at 0x8000 (bits 15-23)
    uint32_t running;          // 1 while the 68000 does not request the Z80's bus
    uint32_t reset_held;       // 1 while the reset line is asserted
    int32_t sync_clock;        // master clocks (from cpu68k_clocks 0) up to which the Z80 has run
};

// Hands the core its wiring into the record (at start and after a state is
// loaded); the registers already live in the record.
void cpuz80_wire();

int cpuz80_init();
void cpuz80_reset();
void cpuz80_reset_assert();
void cpuz80_reset_release();
void cpuz80_bus_request();
void cpuz80_bus_release();
uint32_t cpuz80_bank_write(uint8_t value);
// Whether the 68000 holds the Z80's bus: requested, and the Z80 out of reset.
bool cpuz80_bus_held();
void cpuz80_sync();
void cpuz80_frame_interrupt();
// The frame's clocks start again at the 68000's cycle `at`.
void cpuz80_frame_restart(uint32_t at);
