// The Z80 in the console, beside its core: the core wired into the machine
// record (its registers, Z80 RAM as bytes, every other data access through
// memz80, ports answering 0), the bus-request, reset and bank lines, and the
// catch-up rule. The core itself (z80.h) knows nothing of this.
#include "z80/cpuz80.h"
#include <cstring>
#include "base/machine_state.h"
#include "m68000/cpu68k.h"
#include "memory/memz80.h"
#include "z80/z80.h"

namespace {

uint32_t port_in(uint32_t, const z80_port_range*) { return 0; }
void port_out(uint32_t, uint32_t, const z80_port_range*) {}

// Z80 RAM is plain bytes to the core (no device watches it, so its accesses
// need no handler); everything above it goes through memz80.
const z80_range read_ranges[] = {{0x0000, 0x1FFF, {nullptr}, machine.z80.ram},
                                  {0x2000, 0xFFFF, {.read = memz80_read}, nullptr},
                                  {0xFFFF, 0, {nullptr}, nullptr}};
const z80_range write_ranges[] = {{0x0000, 0x1FFF, {nullptr}, machine.z80.ram},
                                   {0x2000, 0xFFFF, {.write = memz80_write}, nullptr},
                                   {0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range in_ranges[] = {{0x0000, 0xFFFF, {.in = port_in}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};
const z80_port_range out_ranges[] = {{0x0000, 0xFFFF, {.out = port_out}, nullptr}, {0xFFFF, 0, {nullptr}, nullptr}};

}  // namespace

void cpuz80_wire() {
    z80_use_registers(&machine.z80.core);
    z80_context context;
    z80_get_context(&context);
    context.memory = z80_ram;
    context.read_ranges = read_ranges;
    context.write_ranges = write_ranges;
    context.in_ranges = in_ranges;
    context.out_ranges = out_ranges;
    z80_set_context(&context);
}

int cpuz80_init() {
    cpuz80_reset();
    return 0;
}

// As at power-on: the Z80 is held in reset and its bus is not requested, so
// the 68000 program must release the reset line before it runs. The image is
// a static buffer, so there is no allocation to fail.
void cpuz80_reset() {
    machine.z80 = cpuz80_part{};
    z80_running = 1;
    z80_reset_held = 1;
    cpuz80_wire();
    z80_reset();
}

// The Z80 first runs up to the moment the line changes; time spent in reset
// passes without it.
void cpuz80_reset_assert() {
    cpuz80_sync();
    z80_reset();
    z80_reset_held = 1;
}

void cpuz80_reset_release() {
    cpuz80_sync();
    z80_reset_held = 0;
}

bool cpuz80_bus_held() { return !z80_running && !z80_reset_held; }

void cpuz80_bus_request() {
    cpuz80_sync();
    z80_running = 0;
}

void cpuz80_bus_release() {
    cpuz80_sync();
    z80_running = 1;
}

// Nine writes, least significant bit first, set bits 15-23.
uint32_t cpuz80_bank_write(uint8_t value) {
    z80_bank = ((value & 1u) << 23) | ((z80_bank >> 1) & 0xFF8000u);
    return z80_bank;
}

// The Z80 can reach the bus and reset lines itself through its bank window;
// the catch-up must not then run it again from inside its own slice.
static bool z80_in_slice = false;

void cpuz80_sync() {
    if (z80_in_slice) return;
    const int32_t now = static_cast<int32_t>(cpu68k_now() * kMasterPer68k);
    const int32_t d = now - z80_sync_clock;
    if (!z80_running || z80_reset_held) {
        // The time passes without the Z80.
        z80_sync_clock = now;
        return;
    }
    if (d < static_cast<int32_t>(kMasterPerZ80)) return;   // not a whole Z80 cycle yet
    const int32_t budget = d / static_cast<int32_t>(kMasterPerZ80);
    z80_in_slice = true;
    z80_execute(budget);
    z80_in_slice = false;
    // What ran, never less than the budget: an overrun (a slice ends only
    // after the instruction that spends its budget; a halted Z80 runs whole
    // NOPs), or an interrupt taken between slices, puts the sync point ahead
    // of the 68000; the part of a cycle left over carries to the next slice.
    int32_t e = z80_elapsed(1);
    if (e < budget) e = budget;
    z80_sync_clock += e * static_cast<int32_t>(kMasterPerZ80);
}

void cpuz80_interrupt_line(bool asserted) {
    z80_interrupt_line(asserted && !z80_reset_held, 0xFF);   // nothing drives the data bus: 0xFF
}

void cpuz80_frame_restart(uint32_t at) { z80_sync_clock -= static_cast<int32_t>(at * kMasterPer68k); }
