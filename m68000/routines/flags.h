// Condition codes for the instruction routines: the classes of flag rules
// (move and logic, add, subtract, extended), the store of exactly the flags
// a definition sets, the status-register write that swaps stacks, and the
// sixteen branch conditions.
#pragma once
#include <cstdint>
#include "m68000/routines/operands.h"
#include "m68000/routines/faults.h"

namespace cpu68k_ops {

// A definition's flag mask (X N Z V C in bits 0-4) as status-register bits.
constexpr uint32_t cc_to_sr(uint8_t cc) {
    return ((cc & CC_X) ? uint32_t(SR_X) : 0u) | ((cc & CC_N) ? uint32_t(SR_N) : 0u) |
           ((cc & CC_Z) ? uint32_t(SR_Z) : 0u) | ((cc & CC_V) ? uint32_t(SR_V) : 0u) |
           ((cc & CC_C) ? uint32_t(SR_C) : 0u);
}

// Flag values are computed in status-register positions; only the flags of
// SET reach sr, every other bit keeps its value.
template <uint8_t SET>
CPU68K_INLINE void flags_store(uint32_t f) {
    constexpr uint32_t m = cc_to_sr(SET);
    if constexpr (m != 0) cpu68k_live_regs.sr = (cpu68k_live_regs.sr & ~m) | (f & m);
}

CPU68K_INLINE uint32_t flag_if(bool b, uint32_t bit) { return b ? bit : 0; }

// N and Z of a result of size Z; V and C clear; X as it was.
template <uint32_t Z>
CPU68K_INLINE uint32_t flags_logic(uint32_t r) {
    r &= size_mask(Z);
    return flag_if(r & size_msb(Z), SR_N) | flag_if(r == 0, SR_Z) | (cpu68k_live_regs.sr & SR_X);
}

// d + s + x: returns the result of size Z and sets f to the add class flags.
template <uint32_t Z>
CPU68K_INLINE uint32_t add_with_flags(uint32_t d, uint32_t s, uint32_t x, uint32_t& f) {
    constexpr uint32_t m = size_mask(Z), msb = size_msb(Z);
    d &= m; s &= m;
    uint64_t wide = uint64_t(d) + s + x;
    uint32_t r = uint32_t(wide) & m;
    bool c = (wide >> size_bits(Z)) & 1;
    f = flag_if(r & msb, SR_N) | flag_if(r == 0, SR_Z) | flag_if((s ^ r) & (d ^ r) & msb, SR_V) |
        flag_if(c, SR_C | SR_X);
    return r;
}

// d - s - x: result of size Z, f the subtract class flags (borrow in C and X).
template <uint32_t Z>
CPU68K_INLINE uint32_t sub_with_flags(uint32_t d, uint32_t s, uint32_t x, uint32_t& f) {
    constexpr uint32_t m = size_mask(Z), msb = size_msb(Z);
    d &= m; s &= m;
    uint64_t wide = uint64_t(d) - s - x;
    uint32_t r = uint32_t(wide) & m;
    bool c = (wide >> size_bits(Z)) & 1;
    f = flag_if(r & msb, SR_N) | flag_if(r == 0, SR_Z) | flag_if((s ^ d) & (r ^ d) & msb, SR_V) |
        flag_if(c, SR_C | SR_X);
    return r;
}

// The extended class keeps Z unless the result is non-zero.
CPU68K_INLINE uint32_t sticky_z(uint32_t f) { return (f & ~SR_Z) | (f & cpu68k_live_regs.sr & SR_Z); }

CPU68K_INLINE uint32_t x_bit() { return (cpu68k_live_regs.sr >> 4) & 1; }

// The status register's implemented bits: T, S, the mask, X N Z V C.
constexpr uint32_t kSrBits = 0xA71F;
constexpr uint32_t kCcrBits = 0x1F;

// Writes the status register (its implemented bits); a change of S swaps A7
// with the other mode's stack pointer so that A7 stays the active one.
CPU68K_INLINE void set_sr(uint32_t value) {
    value &= kSrBits;
    if ((cpu68k_live_regs.sr ^ value) & SR_S) {
        uint32_t t = sp();
        sp() = cpu68k_regs_state.sp_other;
        cpu68k_regs_state.sp_other = t;
    }
    cpu68k_live_regs.sr = value;
}
// The condition codes: X N Z V C, bits 0-4 (5-7 read 0).
CPU68K_INLINE void set_ccr(uint32_t value) {
    cpu68k_live_regs.sr = (cpu68k_live_regs.sr & 0xFF00) | (value & kCcrBits);
}

// Clocks the definitions cannot give: what a routine spends beyond its
// definition's figure, depending on data.
CPU68K_INLINE void extra_clocks(uint32_t n) { cpu68k_clocks += n; }

// Group 1 and 2 exceptions: the whole time of the instruction that raises
// them (the block loop charges it in place of the definition's clocks).
constexpr uint32_t kExceptionClocks = 34;

// The three logical operations of AND, OR, EOR and their forms on SR and CCR.
enum class logic_op { and_, or_, eor };

CPU68K_INLINE bool supervisor() { return cpu68k_live_regs.sr & SR_S; }

// Condition numbers 0-15: T F HI LS CC CS NE EQ VC VS PL MI GE LT GT LE.
template <uint32_t C>
CPU68K_INLINE bool condition_holds(uint32_t sr) {
    const bool c = sr & SR_C, v = sr & SR_V, z = sr & SR_Z, n = sr & SR_N;
    if constexpr (C == 0) return true;
    else if constexpr (C == 1) return false;
    else if constexpr (C == 2) return !c && !z;
    else if constexpr (C == 3) return c || z;
    else if constexpr (C == 4) return !c;
    else if constexpr (C == 5) return c;
    else if constexpr (C == 6) return !z;
    else if constexpr (C == 7) return z;
    else if constexpr (C == 8) return !v;
    else if constexpr (C == 9) return v;
    else if constexpr (C == 10) return !n;
    else if constexpr (C == 11) return n;
    else if constexpr (C == 12) return n == v;
    else if constexpr (C == 13) return n != v;
    else if constexpr (C == 14) return !z && n == v;
    else return z || n != v;
}

}  // namespace cpu68k_ops
