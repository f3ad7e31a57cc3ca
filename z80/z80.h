// The Z80 interpreter: a register record exchanged with its owner, the
// address-range lists through which data and port accesses reach devices,
// and the slice entry points. The core owns no memory; it runs in slices of
// T-states and keeps its own counters of cycles run.
#pragma once
#include <cstdint>
#include "base/z80_cpu.h"

struct z80_range;
struct z80_port_range;

using z80_read_fn = uint32_t (*)(uint32_t address, const z80_range* range);
using z80_write_fn = void (*)(uint32_t address, uint32_t value, const z80_range* range);
using z80_in_fn = uint32_t (*)(uint32_t port, const z80_port_range* range);
using z80_out_fn = void (*)(uint32_t port, uint32_t value, const z80_port_range* range);

// One memory range: a read list holds read routines, a write list write
// routines. A null handler means `user` points at the bytes of the range.
union z80_mem_handler {
    z80_read_fn read;
    z80_write_fn write;
};
struct z80_range {
    uint32_t low;       // a list ends with a record whose low 16 bits are 0xFFFF
    uint32_t high;      // inclusive
    z80_mem_handler handler;
    void* user;
};

// One port range: always has a handler. Ports are the 16 bits the chip puts
// on the address bus (the operand or C low, A or B high).
union z80_port_handler {
    z80_in_fn in;
    z80_out_fn out;
};
struct z80_port_range {
    uint16_t low;
    uint16_t high;      // inclusive
    z80_port_handler handler;
    void* user;
};

// What the owner hands the core: the registers and the wiring through which
// the core reaches memory and ports (host pointers, never saved).
struct z80_context : z80_regs {
    uint8_t* memory;                      // 64 KB image
    const z80_range* read_ranges;
    const z80_range* write_ranges;
    const z80_port_range* in_ranges;
    const z80_port_range* out_ranges;
};

// Flag bits of F.
enum : uint8_t {
    Z80_FC = 0x01, Z80_FN = 0x02, Z80_FPV = 0x04, Z80_F3 = 0x08,
    Z80_FH = 0x10, Z80_F5 = 0x20, Z80_FZ = 0x40, Z80_FS = 0x80,
};

// z80_execute's result: every opcode exists, so a slice always runs out
// normally.
constexpr uint32_t Z80_SLICE_DONE = 0x80000000u;

// Where the core keeps its registers between slices (null: a record of its
// own, the default); z80_set_context and z80_get_context copy through it.
void z80_use_registers(z80_regs* regs);
void z80_set_context(const z80_context* ctx);
void z80_get_context(z80_context* ctx);
void z80_reset();
uint32_t z80_execute(int32_t budget);
int32_t z80_interrupt(uint8_t vector);
void z80_clear_interrupt();
// The /INT line as a level: while it is held, every time the chip accepts
// the interrupt it is requested again (taken once IFF1 is set again);
// releasing it drops a request not yet taken.
void z80_interrupt_line(bool asserted, uint8_t vector);
int32_t z80_nmi();
int32_t z80_elapsed(uint32_t clear);
// Wait states of the access a handler is making: the slice runs that many
// cycles fewer (outside a slice they are counted as run).
void z80_wait(int32_t cycles);
int32_t z80_end_slice();
