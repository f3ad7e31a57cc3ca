// The Z80 interpreter: a register record exchanged with its owner, the
// address-range lists through which data and port accesses reach devices,
// and the slice entry points. The core owns no memory; it runs in slices of
// T-states and keeps its own counters of cycles run.
#pragma once
#include <bit>
#include <cstdint>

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

// What the chip holds: the registers, the interrupt flip-flops and the
// internal latches a program can observe (MEMPTR through BIT n,(HL); Q
// through SCF/CCF). The core copies this block into a running slice and back.
struct z80_cpu {
    union {
        uint16_t af;                      // A high, F low
        struct { uint8_t f, a; };
    };
    uint16_t bc, de, hl;
    uint16_t af_alt, bc_alt, de_alt, hl_alt;
    uint16_t ix, iy, sp, pc;
    uint16_t wz;                          // MEMPTR, the internal address register
    uint16_t nmi_target;
    uint16_t int_target;
    uint32_t iff;                         // bit 0 IFF1, bit 1 IFF2
    uint32_t im;
    uint32_t halted;
    uint8_t i, r;                         // R: bits 0-6 count opcode fetches, bit 7 only LD R,A sets
    uint8_t q;                            // F if the last instruction wrote the flags, else 0
    uint8_t p;                            // 1 if the last instruction was LD A,I or LD A,R
    uint8_t ei_delay;                     // no interrupt is taken before the next instruction
    uint8_t int_pending;
    uint8_t int_vector;                   // data-bus byte latched with a pending request
};
static_assert(std::endian::native == std::endian::little, "z80_cpu::af overlays f and a");

// The registers and the counters the core keeps between slices: plain data,
// kept in the machine record.
struct z80_regs : z80_cpu {
    uint32_t cycles_total;
    uint32_t cycles_elapsed;              // run since z80_elapsed last cleared it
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

void z80_set_context(const z80_context* ctx);
void z80_get_context(z80_context* ctx);
void z80_reset();
uint32_t z80_execute(int32_t budget);
int32_t z80_interrupt(uint8_t vector);
void z80_clear_interrupt();
int32_t z80_nmi();
int32_t z80_elapsed(uint32_t clear);
int32_t z80_end_slice();
