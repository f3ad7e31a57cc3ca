// The Z80 chip's own state: its registers, interrupt flip-flops and the
// internal latches a program can observe, and the cycle counters the core
// keeps between slices. Plain data, all the Z80 core needs from outside it.
#pragma once
#include <bit>
#include <cstdint>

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
    uint8_t int_line;                     // the /INT line is held: a request again after each acceptance
};
static_assert(std::endian::native == std::endian::little, "z80_cpu::af overlays f and a");

// The registers and the counters the core keeps between slices.
struct z80_regs : z80_cpu {
    uint32_t cycles_total;
    uint32_t cycles_elapsed;              // run since z80_elapsed last cleared it
};
