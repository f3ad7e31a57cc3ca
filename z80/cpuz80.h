// The Z80 side of the machine, beside the core (z80.h): the Z80's memory
// image, the context and range lists handed to the core, the bus-request,
// reset and bank lines the 68000 drives, and the catch-up that runs the Z80
// (at master / 15, the 68000 at master / 7) whenever the machine reaches a
// line event or the 68000 touches the control lines.
#pragma once
#include <cstdint>
#include "base/z80_state.h"
#include "z80/z80.h"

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
// The VDP's interrupt line to the Z80: held from the vertical interrupt for
// one line; the Z80 takes it (again) whenever it accepts interrupts meanwhile.
void cpuz80_interrupt_line(bool asserted);
// The frame's clocks start again at the 68000's cycle `at`.
void cpuz80_frame_restart(uint32_t at);
