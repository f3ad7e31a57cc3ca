// Shift, rotate, single-bit and decimal routines: ASL, ASR, LSL, LSR, ROL,
// ROR, ROXL, ROXR (register and memory forms), BTST, BCHG, BCLR, BSET, ABCD,
// SBCD and NBCD.
#pragma once
#include "m68000/routines/flags.h"

namespace cpu68k_ops {

enum class shift_kind { asl, asr, lsl, lsr, rol, ror, roxl, roxr };

// Shifts value (of size Z) by count c (0-63) and returns the result; f gets
// X N Z V C in status-register positions (X as it was where it is kept).
template <uint32_t Z, shift_kind K>
CPU68K_INLINE uint32_t shift_with_flags(uint32_t v, uint32_t c, uint32_t& f) {
    constexpr uint32_t n = size_bits(Z), m = size_mask(Z), msb = size_msb(Z);
    const uint32_t x_old = cpu68k_live_regs.sr & SR_X;
    v &= m;
    uint32_t r, carry = 0, overflow = 0, x = x_old;
    if constexpr (K == shift_kind::asl || K == shift_kind::lsl) {
        // Widened so that counts up to 63 need no special case.
        uint64_t wide = uint64_t(v) << c;
        r = uint32_t(wide) & m;
        if (c) carry = uint32_t(wide >> n) & 1;
        if constexpr (K == shift_kind::asl) {
            if (c >= n) overflow = v != 0;
            else if (c) {
                uint32_t top = m & ~uint32_t(uint64_t(m) >> (c + 1));  // the c + 1 most significant bits
                overflow = (v & top) != 0 && (v & top) != top;
            }
        }
        if (c) x = carry ? uint32_t(SR_X) : 0u;
    } else if constexpr (K == shift_kind::asr || K == shift_kind::lsr) {
        int64_t wide = K == shift_kind::asr ? int64_t(int32_t(sext<Z>(v))) : int64_t(v);
        r = uint32_t(wide >> (c > 63 ? 63 : c)) & m;
        if (c) carry = uint32_t(wide >> (c - 1)) & 1;
        if (c) x = carry ? uint32_t(SR_X) : 0u;
    } else if constexpr (K == shift_kind::rol || K == shift_kind::ror) {
        uint32_t k = c & (n - 1);
        if constexpr (K == shift_kind::rol) r = k ? ((v << k) | (v >> (n - k))) & m : v;
        else r = k ? ((v >> k) | (v << (n - k))) & m : v;
        if (c) carry = K == shift_kind::rol ? (r & 1) : (r >> (n - 1)) & 1;
    } else {
        // n + 1 bits: the operand with X above it, rotated c mod (n + 1) steps.
        constexpr uint64_t wm = (uint64_t(1) << (n + 1)) - 1;
        uint64_t w = (uint64_t(x_old ? 1 : 0) << n) | v;
        uint32_t k = c % (n + 1);
        if constexpr (K == shift_kind::roxr) k = k ? n + 1 - k : 0;
        if (k) w = ((w << k) | (w >> (n + 1 - k))) & wm;
        r = uint32_t(w) & m;
        x = (w >> n) & 1 ? uint32_t(SR_X) : 0u;
        carry = x ? 1 : 0;
    }
    f = x | flag_if(r & msb, SR_N) | flag_if(r == 0, SR_Z) | flag_if(overflow, SR_V) | flag_if(carry, SR_C);
    return r;
}

constexpr shift_kind shift_kind_of(uint32_t mnemonic) {
    switch (mnemonic) {
    case M_ASL: return shift_kind::asl;
    case M_ASR: return shift_kind::asr;
    case M_LSL: return shift_kind::lsl;
    case M_LSR: return shift_kind::lsr;
    case M_ROL: return shift_kind::rol;
    case M_ROR: return shift_kind::ror;
    case M_ROXL: return shift_kind::roxl;
    default: return shift_kind::roxr;
    }
}

// Register forms: count from the opcode field, the implied 8, or Dx modulo
// 64, 2 clocks a step; operand Dy. Memory forms: a word shifted by one,
// written back.
template <cpu68k_shape S, bool CC>
void op_shift(cpu68k_insn* insn) {
    constexpr shift_kind K = shift_kind_of(S.mnemonic);
    uint32_t c;
    if constexpr (S.src_type == OP_DREG) c = dreg(field<S.src_pos>(insn->opcode)) & 63;
    else c = src_ea<S>(insn->opcode, insn->src).read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    if constexpr (S.dst_type == OP_DREG) extra_clocks(2 * c);
    if (faulted<S, true, access_kind::read>(insn, dst)) return;
    uint32_t f;
    uint32_t r = shift_with_flags<S.size, K>(dst.read(), c, f);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(f);
    step_pc<S>();
}

enum class bit_op { test, change, clear, set };

// BTST, BCHG, BCLR, BSET: the bit number modulo 32 on Dn, modulo 8 on a
// memory byte. Z tells whether the bit was 0, in both variants.
template <cpu68k_shape S, bool CC, bit_op OP>
void op_bit(cpu68k_insn* insn) {
    uint32_t number;
    if constexpr (S.src_type == OP_DREG) number = dreg(field<S.src_pos>(insn->opcode));
    else number = insn->src;
    constexpr uint32_t z = S.dst_type == OP_DREG ? 3 : 1;
    dst_ea<S, z> dst(insn->opcode, insn->dst);
    uint32_t bit = 1u << (number & (z == 3 ? 31 : 7));
    uint32_t v = dst.read();
    cpu68k_live_regs.sr = (cpu68k_live_regs.sr & ~SR_Z) | flag_if(!(v & bit), SR_Z);
    // Changing a bit of a data register's upper half takes 2 clocks more.
    if constexpr (OP != bit_op::test && z == 3) {
        if (bit > 0xFFFF) extra_clocks(2);
    }
    if constexpr (OP == bit_op::change) dst.write(v ^ bit);
    else if constexpr (OP == bit_op::clear) dst.write(v & ~bit);
    else if constexpr (OP == bit_op::set) dst.write(v | bit);
    step_pc<S>();
}

// Decimal add and subtract of two bytes with X: the binary result, then the
// chip's decimal adjust (6 for the low digit when its sum is above 9 or its
// difference negative, 0x60 with carry when the whole is above 0x99 or
// negative), which also decides on digits above 9. N is bit 7 of the
// result; V is set when the adjust turned bit 7 on (add) or off (subtract).
// Z is only cleared.
CPU68K_INLINE uint32_t bcd_add(uint32_t d, uint32_t s, uint32_t x, uint32_t& f) {
    const uint32_t bin = d + s + x;
    uint32_t r = bin;
    if ((d & 15) + (s & 15) + x > 9) r += 6;
    const bool carry = bin > 0x99;
    if (carry) r += 0x60;
    r &= 0xFF;
    f = flag_if(carry, SR_X | SR_C) | flag_if(r & 0x80, SR_N) | flag_if(~bin & r & 0x80, SR_V) |
        flag_if(r == 0, cpu68k_live_regs.sr & SR_Z);
    return r;
}
CPU68K_INLINE uint32_t bcd_sub(uint32_t d, uint32_t s, uint32_t x, uint32_t& f) {
    int wide = int(d) - int(s) - int(x);
    const uint32_t bin = uint32_t(wide) & 0x1FF;
    if (int(d & 15) - int(s & 15) - int(x) < 0) wide -= 6;
    if (int(d) - int(s) - int(x) < 0) wide -= 0x60;
    const bool borrow = wide < 0;   // also a borrow the adjust itself makes
    const uint32_t r = uint32_t(wide) & 0xFF;
    f = flag_if(borrow, SR_X | SR_C) | flag_if(r & 0x80, SR_N) | flag_if(bin & ~r & 0x80, SR_V) |
        flag_if(r == 0, cpu68k_live_regs.sr & SR_Z);
    return r;
}

// ABCD, SBCD: Dy,Dx or -(Ay),-(Ax), source read first.
template <cpu68k_shape S, bool CC, bool SUB>
void op_abcd_sbcd(cpu68k_insn* insn) {
    uint32_t s = src_ea<S, 1>(insn->opcode, insn->src).read();
    dst_ea<S, 1> dst(insn->opcode, insn->dst);
    uint32_t d = dst.read(), f;
    uint32_t r = SUB ? bcd_sub(d, s, x_bit(), f) : bcd_add(d, s, x_bit(), f);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(f);
    step_pc<S>();
}

// NBCD: 0 - operand - X, decimal.
template <cpu68k_shape S, bool CC>
void op_nbcd(cpu68k_insn* insn) {
    src_ea<S, 1> dst(insn->opcode, insn->src);
    uint32_t f;
    uint32_t r = bcd_sub(0, dst.read(), x_bit(), f);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(f);
    step_pc<S>();
}

}  // namespace cpu68k_ops
