// The Z80 side of the machine: the Z80's memory image, the context and range
// lists handed to the core, the bus-request, reset and bank lines the 68000
// drives, and the catch-up that runs the Z80 at 7 cycles for every 16 of the
// 68000 whenever the 68000 reaches a line event or touches the control lines.
#pragma once
#include <cstdint>

extern uint8_t z80_ram[0x10000];  // the Z80 memory image; its first 8 KB are Z80 RAM
extern uint32_t z80_bank;         // 68000 address of the window at 0x8000 (bits 15-23)
extern uint32_t z80_running;      // 1 while the Z80 has its bus
extern uint32_t z80_reset_held;   // 1 while the reset line is asserted
extern uint32_t z80_sync_clock;   // cpu68k_clocks up to which the Z80 has run

int cpuz80_init();
void cpuz80_reset();
void cpuz80_reset_assert();
void cpuz80_reset_release();
void cpuz80_bus_request();
void cpuz80_bus_release();
uint32_t cpuz80_bank_write(uint8_t value);
void cpuz80_sync();
void cpuz80_frame_interrupt();
void cpuz80_frame_restart();
