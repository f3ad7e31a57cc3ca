// Operand access for the instruction routines: operand sizes, register and
// memory access, and the effective-address forms. Everything here is
// specialised at compile time on the operand type, its opcode field position
// and the operand size, so a routine does no decoding at run time beyond
// taking register numbers from its opcode.
#pragma once
#include <cstdint>
#include "m68000/cpu68k.h"
#include "base/machine_state.h"
#include "memory/mem68k.h"

namespace cpu68k_ops {

#define CPU68K_INLINE [[gnu::always_inline]] inline

// Operand sizes as the definitions give them: 1 byte, 2 word, 3 long.
constexpr uint32_t size_bytes(uint32_t z) { return z == 1 ? 1 : z == 2 ? 2 : 4; }
constexpr uint32_t size_bits(uint32_t z) { return size_bytes(z) * 8; }
constexpr uint32_t size_mask(uint32_t z) { return z == 1 ? 0xFFu : z == 2 ? 0xFFFFu : 0xFFFFFFFFu; }
constexpr uint32_t size_msb(uint32_t z) { return z == 1 ? 0x80u : z == 2 ? 0x8000u : 0x80000000u; }

CPU68K_INLINE uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }
CPU68K_INLINE uint32_t sext16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
template <uint32_t Z>
CPU68K_INLINE uint32_t sext(uint32_t v) {
    if constexpr (Z == 1) return sext8(v);
    else if constexpr (Z == 2) return sext16(v);
    else return v;
}

CPU68K_INLINE uint32_t* regs() { return cpu68k_live_regs.regs; }
// Data registers are regs[0..7], address registers regs[8..15].
CPU68K_INLINE uint32_t& dreg(uint32_t n) { return cpu68k_live_regs.regs[n]; }
CPU68K_INLINE uint32_t& areg(uint32_t n) { return cpu68k_live_regs.regs[8 + n]; }
CPU68K_INLINE uint32_t& sp() { return cpu68k_live_regs.regs[15]; }

template <uint32_t POS>
CPU68K_INLINE uint32_t field(uint16_t opcode) { return (opcode >> POS) & 7; }

template <uint32_t Z>
CPU68K_INLINE uint32_t mem_read(uint32_t a) {
    if constexpr (Z == 1) return mem68k_fetch_byte(a) & 0xFF;
    else if constexpr (Z == 2) return mem68k_fetch_word(a) & 0xFFFF;
    else return mem68k_fetch_long(a);
}
template <uint32_t Z>
CPU68K_INLINE void mem_write(uint32_t a, uint32_t v) {
    if constexpr (Z == 1) mem68k_store_byte(a, v & 0xFF);
    else if constexpr (Z == 2) mem68k_store_word(a, v & 0xFFFF);
    else mem68k_store_long(a, v);
}

CPU68K_INLINE void push_long(uint32_t v) { sp() -= 4; mem68k_store_long(sp(), v); }
CPU68K_INLINE uint32_t pop_long() { uint32_t v = mem68k_fetch_long(sp()); sp() += 4; return v; }

// The index of (d8,An,Xn) and (d8,PC,Xn): the decoded value's top byte is
// the index word's top byte (bit 31 address register, bits 28-30 number,
// bit 27 long index), so bits 28-31 are directly the index into regs.
CPU68K_INLINE uint32_t index_value(uint32_t v) {
    uint32_t x = cpu68k_live_regs.regs[v >> 28];
    return (v & (1u << 27)) ? x : sext16(x);
}
// Bits 0-23 of a decoded (d8,An,Xn): the displacement, sign-extended.
CPU68K_INLINE uint32_t index_disp(uint32_t v) { return uint32_t(int32_t(v << 8) >> 8); }

constexpr bool is_memory(uint32_t t) { return t >= OP_AIND && t <= OP_PIDX; }
constexpr bool is_register(uint32_t t) { return t == OP_DREG || t == OP_AREG; }

constexpr bool is_known_address(uint32_t t) { return t == OP_ABSW || t == OP_ABSL || t == OP_PDIS; }

// One operand of a routine: T its type, POS its opcode field, Z its size,
// IMPLIED the definition's implied value; KNOWN_ODD in the variant the
// decoder picks for an odd absolute or PC-relative address. Constructing it
// forms the location (a register index, an address, or the operand's value
// for immediates and fields) and makes the (An)+ / -(An) register update, once.
template <uint32_t T, uint32_t POS, uint32_t Z, uint32_t IMPLIED = 0, bool KNOWN_ODD = false>
struct ea {
    uint32_t loc;
    uint32_t reg = 0;   // the address register of (An)+ and -(An)

    // Step of (An)+ and -(An): a byte access through A7 keeps it even.
    static constexpr uint32_t step(uint32_t r) { return (Z == 1 && r == 7) ? 2 : size_bytes(Z); }

    // Whether a word or long access of this operand may hit an odd address
    // and must be tested: always through registers, for a known address only
    // in the variant the decoder chose because it is odd.
    static constexpr bool can_fault =
        Z != 1 && ((T >= OP_AIND && T <= OP_AIDX) || T == OP_PIDX || (KNOWN_ODD && is_known_address(T)));

    CPU68K_INLINE ea(uint16_t opcode, uint32_t value) {
        if constexpr (T == OP_DREG) loc = field<POS>(opcode);
        else if constexpr (T == OP_AREG) loc = 8 + field<POS>(opcode);
        else if constexpr (T == OP_AIND) loc = areg(field<POS>(opcode));
        else if constexpr (T == OP_AINC) {
            reg = field<POS>(opcode);
            uint32_t& a = areg(reg);
            loc = a;
            a += step(reg);
        } else if constexpr (T == OP_ADEC) {
            reg = field<POS>(opcode);
            uint32_t& a = areg(reg);
            a -= step(reg);
            loc = a;
        } else if constexpr (T == OP_ADIS) loc = areg(field<POS>(opcode)) + value;
        else if constexpr (T == OP_AIDX) loc = areg(field<POS>(opcode)) + index_disp(value) + index_value(value);
        else if constexpr (T == OP_PIDX) loc = (value & 0xFFFFFF) + index_value(value);
        else if constexpr (T == OP_IMPLIED) loc = IMPLIED;
        else if constexpr (T == OP_NONE || T == OP_FIELD12) loc = 0;
        else loc = value;  // absolute, (d16,PC), immediates, opcode fields
    }

    CPU68K_INLINE bool odd() const {
        if constexpr (can_fault) return loc & 1;
        else return false;
    }
    // Takes back the register update but for `kept` bytes of it, for a fault
    // the chip takes before it has made all of it.
    CPU68K_INLINE void undo(uint32_t kept) const {
        if constexpr (T == OP_AINC) areg(reg) -= step(reg) - kept;
        else if constexpr (T == OP_ADEC) areg(reg) += step(reg) - kept;
    }

    CPU68K_INLINE uint32_t read() const {
        if constexpr (is_register(T)) return regs()[loc] & size_mask(Z);
        else if constexpr (is_memory(T)) return mem_read<Z>(loc);
        else return loc;
    }

    // A data register keeps its bits above the size; an address register
    // always takes all 32 bits (callers sign-extend word sources first).
    CPU68K_INLINE void write(uint32_t v) const {
        if constexpr (T == OP_DREG) {
            constexpr uint32_t m = size_mask(Z);
            uint32_t& r = regs()[loc];
            r = (r & ~m) | (v & m);
        } else if constexpr (T == OP_AREG) regs()[loc] = v;
        else {
            static_assert(is_memory(T), "operand is not writable");
            mem_write<Z>(loc, v);
        }
    }

    // The effective address of a memory operand (LEA, PEA, JMP, JSR).
    CPU68K_INLINE uint32_t address() const { return loc; }
};

// The shape's source and destination operands at a given size.
template <cpu68k_shape S, uint32_t Z = S.size>
using src_ea = ea<S.src_type, S.src_pos, Z, S.implied_value, S.known_odd>;
template <cpu68k_shape S, uint32_t Z = S.size>
using dst_ea = ea<S.dst_type, S.dst_pos, Z, S.implied_value, S.known_odd>;

// The last step of every routine that does not transfer control.
template <cpu68k_shape S>
CPU68K_INLINE void step_pc() { cpu68k_live_regs.pc += 2 * S.words; }
template <cpu68k_shape S>
CPU68K_INLINE uint32_t next_pc() { return cpu68k_live_regs.pc + 2 * S.words; }

}  // namespace cpu68k_ops
