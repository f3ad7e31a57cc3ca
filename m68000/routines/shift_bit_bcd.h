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
// 64; operand Dy. Memory forms: a word shifted by one, written back.
template <cpu68k_shape S, bool CC>
void op_shift(cpu68k_insn* insn) {
    constexpr shift_kind K = shift_kind_of(S.mnemonic);
    uint32_t c;
    if constexpr (S.src_type == OP_DREG) c = dreg(field<S.src_pos>(insn->opcode)) & 63;
    else c = src_ea<S>(insn->opcode, insn->src).read();
    dst_ea<S> dst(insn->opcode, insn->dst);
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
    if constexpr (OP == bit_op::change) dst.write(v ^ bit);
    else if constexpr (OP == bit_op::clear) dst.write(v & ~bit);
    else if constexpr (OP == bit_op::set) dst.write(v | bit);
    step_pc<S>();
}

// Digit-wise decimal add and subtract of two bytes with X; digits are not
// validated. carry receives the decimal carry or borrow.
CPU68K_INLINE uint32_t bcd_add(uint32_t d, uint32_t s, uint32_t x, bool& carry) {
    int low = int(d & 15) + int(s & 15) + int(x);
    int high = int(d >> 4 & 15) + int(s >> 4 & 15);
    if (low > 9) { low -= 10; high += 1; }
    carry = high >= 10;
    if (carry) high -= 10;
    return (uint32_t(low) | uint32_t(high) << 4) & 0xFF;
}
CPU68K_INLINE uint32_t bcd_sub(uint32_t d, uint32_t s, uint32_t x, bool& borrow) {
    int low = int(d & 15) - int(s & 15) - int(x);
    int high = int(d >> 4 & 15) - int(s >> 4 & 15);
    if (low < 0) { low += 10; high -= 1; }
    borrow = high < 0;
    if (borrow) high += 10;
    return (uint32_t(low) | uint32_t(high) << 4) & 0xFF;
}

// X and C from the decimal carry; Z cleared by a non-zero result; N, V kept.
CPU68K_INLINE uint32_t bcd_flags(uint32_t r, bool carry) {
    return flag_if(carry, SR_X | SR_C) | flag_if(r == 0, cpu68k_live_regs.sr & SR_Z);
}

// ABCD, SBCD: Dy,Dx or -(Ay),-(Ax), source read first.
template <cpu68k_shape S, bool CC, bool SUB>
void op_abcd_sbcd(cpu68k_insn* insn) {
    uint32_t s = src_ea<S, 1>(insn->opcode, insn->src).read();
    dst_ea<S, 1> dst(insn->opcode, insn->dst);
    uint32_t d = dst.read();
    bool carry;
    uint32_t r = SUB ? bcd_sub(d, s, x_bit(), carry) : bcd_add(d, s, x_bit(), carry);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(bcd_flags(r, carry));
    step_pc<S>();
}

// NBCD: 0 - operand - X, decimal.
template <cpu68k_shape S, bool CC>
void op_nbcd(cpu68k_insn* insn) {
    src_ea<S, 1> dst(insn->opcode, insn->src);
    bool borrow;
    uint32_t r = bcd_sub(0, dst.read(), x_bit(), borrow);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(bcd_flags(r, borrow));
    step_pc<S>();
}

}  // namespace cpu68k_ops
