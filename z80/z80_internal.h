// Inside the Z80 core: the live register set of a running slice, the data
// and port access paths through the range lists, the flag tables, and the
// six dispatch tables (filled in z80_ops_*.cpp from templates).
#pragma once
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include "z80/z80.h"

// Registers of a running slice: a copy of the chip's block, kept in
// z80_execute's frame and written back only around handler calls and at the
// end of the slice, plus the slice's bookkeeping.
struct z80_live : z80_cpu {
    uint8_t* mem;
    int32_t remaining;      // budget left; the slice ends when it is negative
    int32_t mark;           // remaining at the last synchronisation of counters
    // Opcode fetches in this slice. R is r advanced by them (bits 0-6); the
    // flags and the LD A,I/R marks are the fetch count at which they were
    // last set, so "the previous instruction did it" is one comparison.
    uint32_t m1;
    uint32_t q_at;
    uint32_t p_at;
};

using z80_routine = void (*)(z80_live&);

extern const std::array<z80_routine, 256> z80_table_base;
extern const std::array<z80_routine, 256> z80_table_cb;
extern const std::array<z80_routine, 256> z80_table_ed;
extern const std::array<z80_routine, 256> z80_table_dd;
extern const std::array<z80_routine, 256> z80_table_fd;
extern const std::array<z80_routine, 256> z80_table_xycb;

// Slow paths of z80_core.cpp: a range matched and its handler must run.
uint8_t z80_read_slow(z80_live& z, const z80_range* range, uint16_t address);
void z80_write_slow(z80_live& z, const z80_range* range, uint16_t address, uint8_t value);
uint8_t z80_in(z80_live& z, uint16_t port);
void z80_out(z80_live& z, uint16_t port, uint8_t value);
// EI and lone index prefixes hold interrupts off until after the next
// instruction; that needs the core's private state.
void z80_hold_interrupts(z80_live& z, int cycles);

// The core's registers between slices live where the owner keeps them
// (z80_use_registers: the machine record, or the core's own record); the
// wiring (memory image and range lists) is handed over with z80_set_context.
struct z80_wiring {
    z80_regs* regs;
    uint8_t* memory;
    const z80_range* read_ranges;
    const z80_range* write_ranges;
    const z80_port_range* in_ranges;
    const z80_port_range* out_ranges;
};
extern z80_wiring z80_wire;
inline z80_regs& z80_ctx() { return *z80_wire.regs; }

inline const z80_range* z80_find(const z80_range* list, uint16_t address) {
    if (!list) return nullptr;
    for (; (list->low & 0xFFFF) != 0xFFFF; ++list)
        if (list->low <= address && address <= list->high) return list;
    return nullptr;
}

inline uint8_t z80_rd(z80_live& z, uint16_t a) {
    const z80_range* r = z80_find(z80_wire.read_ranges, a);
    if (!r) return z.mem[a];
    return z80_read_slow(z, r, a);
}
inline void z80_wr(z80_live& z, uint16_t a, uint8_t v) {
    const z80_range* r = z80_find(z80_wire.write_ranges, a);
    if (!r) { z.mem[a] = v; return; }
    z80_write_slow(z, r, a, v);
}

// 16-bit data accesses search once, for the first address, and use that
// record for both bytes (low byte first). A byte-backed record is not
// trusted past its end: the second byte is then looked up afresh. The paths
// through a record are out of line, so the image path saves no registers.
uint16_t z80_rd16_slow(z80_live& z, const z80_range* range, uint16_t address);
void z80_wr16_slow(z80_live& z, const z80_range* range, uint16_t address, uint16_t value);
inline uint16_t z80_rd16(z80_live& z, uint16_t a) {
    const z80_range* r = z80_find(z80_wire.read_ranges, a);
    if (r) return z80_rd16_slow(z, r, a);
    return static_cast<uint16_t>(z.mem[a] | (z.mem[static_cast<uint16_t>(a + 1)] << 8));
}
inline void z80_wr16(z80_live& z, uint16_t a, uint16_t v) {
    const z80_range* r = z80_find(z80_wire.write_ranges, a);
    if (r) return z80_wr16_slow(z, r, a, v);
    z.mem[a] = static_cast<uint8_t>(v);
    z.mem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(v >> 8);
}

// Image-only traffic: operand fetch and the stack of calls, returns and
// interrupts.
inline uint8_t z80_imm8(z80_live& z) { return z.mem[z.pc++]; }
inline uint16_t z80_imm16(z80_live& z) {
    uint16_t lo = z.mem[z.pc++];
    return static_cast<uint16_t>(lo | (z.mem[z.pc++] << 8));
}
inline void z80_push_image(z80_live& z, uint16_t v) {
    z.sp = static_cast<uint16_t>(z.sp - 2);
    z.mem[z.sp] = static_cast<uint8_t>(v);
    z.mem[static_cast<uint16_t>(z.sp + 1)] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t z80_pop_image(z80_live& z) {
    uint16_t v = static_cast<uint16_t>(z.mem[z.sp] | (z.mem[static_cast<uint16_t>(z.sp + 1)] << 8));
    z.sp = static_cast<uint16_t>(z.sp + 2);
    return v;
}

// Flags of a byte result: S, Z and bits 5 and 3 copied from it; the same
// with parity.
struct z80_flag_tables {
    uint8_t sz53[256];
    uint8_t sz53p[256];
};
constexpr z80_flag_tables z80_make_flag_tables() {
    z80_flag_tables t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t s = static_cast<uint8_t>((v & (Z80_FS | Z80_F5 | Z80_F3)) | (v == 0 ? Z80_FZ : 0));
        int bits = 0;
        for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
        t.sz53[v] = s;
        t.sz53p[v] = static_cast<uint8_t>(s | ((bits & 1) ? 0 : Z80_FPV));
    }
    return t;
}
inline constexpr z80_flag_tables z80_flags = z80_make_flag_tables();

// The NOPs a halted chip runs, counted in one step: as many as the budget
// lets run, none once it is spent.
inline void z80_halt_idle(z80_live& z) {
    if (z.remaining < 0) return;
    int32_t n = z.remaining / 4 + 1;
    z.remaining = static_cast<int32_t>(z.remaining - 4LL * n);
    z.m1 += static_cast<uint32_t>(n);
}

// The R register as a program reads it, and the base that makes it read v.
inline uint8_t z80_r_now(const z80_live& z) {
    return static_cast<uint8_t>((z.r & 0x80) | ((z.r + z.m1) & 0x7F));
}
inline uint8_t z80_r_base(const z80_live& z, uint8_t v) {
    return static_cast<uint8_t>((v & 0x80) | ((v - z.m1) & 0x7F));
}
