// Arithmetic and logic routines: ADD, SUB (with their immediate and quick
// forms), ADDA, SUBA, ADDX, SUBX, NEG, NEGX, CMP (CMPI, CMPM, CMPA.L), CMPA.W,
// MULU, MULS, DIVU, DIVS, AND, OR, EOR, NOT, TST and TAS.
#pragma once
#include "m68000/routines/flags.h"

namespace cpu68k_ops {

// ADD and SUB in every form. An address register destination (ADDQ, SUBQ
// to An) takes the value on all 32 bits and changes no flag.
template <cpu68k_shape S, bool CC, bool SUB>
void op_add_sub(cpu68k_insn* insn) {
    uint32_t s = src_ea<S>(insn->opcode, insn->src).read();
    if constexpr (S.dst_type == OP_AREG) {
        uint32_t& a = areg(field<S.dst_pos>(insn->opcode));
        a = SUB ? a - s : a + s;
    } else {
        dst_ea<S> dst(insn->opcode, insn->dst);
        uint32_t d = dst.read(), f;
        uint32_t r = SUB ? sub_with_flags<S.size>(d, s, 0, f) : add_with_flags<S.size>(d, s, 0, f);
        dst.write(r);
        if constexpr (CC) flags_store<S.flags_set>(f);
    }
    step_pc<S>();
}

// ADDA, SUBA: a word source is sign-extended; all 32 bits of An take part.
template <cpu68k_shape S, bool CC, bool SUB>
void op_adda_suba(cpu68k_insn* insn) {
    uint32_t s = sext<S.size>(src_ea<S>(insn->opcode, insn->src).read());
    uint32_t& a = areg(field<S.dst_pos>(insn->opcode));
    a = SUB ? a - s : a + s;
    step_pc<S>();
}

// ADDX, SUBX: X is the carry in; Z only cleared. The source is read (and
// -(Ay) decreased) before the destination's address is formed.
template <cpu68k_shape S, bool CC, bool SUB>
void op_addx_subx(cpu68k_insn* insn) {
    uint32_t s = src_ea<S>(insn->opcode, insn->src).read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    uint32_t d = dst.read(), f;
    uint32_t r = SUB ? sub_with_flags<S.size>(d, s, x_bit(), f) : add_with_flags<S.size>(d, s, x_bit(), f);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(sticky_z(f));
    step_pc<S>();
}

// NEG (0 - D) and NEGX (0 - D - X, Z only cleared).
template <cpu68k_shape S, bool CC, bool EXTENDED>
void op_neg(cpu68k_insn* insn) {
    src_ea<S> dst(insn->opcode, insn->src);
    uint32_t d = dst.read(), f;
    uint32_t r = sub_with_flags<S.size>(0, d, EXTENDED ? x_bit() : 0, f);
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(EXTENDED ? sticky_z(f) : f);
    step_pc<S>();
}

// CMP, CMPI, CMPM and CMPA.L: D - S, X unchanged. Without flags only the
// memory reads and register updates remain.
template <cpu68k_shape S, bool CC>
void op_cmp(cpu68k_insn* insn) {
    uint32_t s = src_ea<S>(insn->opcode, insn->src).read();
    uint32_t d = dst_ea<S>(insn->opcode, insn->dst).read(), f;
    if constexpr (CC) {
        sub_with_flags<S.size>(d, s, 0, f);
        flags_store<S.flags_set>(f);
    }
    step_pc<S>();
}

// CMPA.W: the sign-extended word against all 32 bits of An.
template <cpu68k_shape S, bool CC>
void op_cmpa(cpu68k_insn* insn) {
    uint32_t s = sext<S.size>(src_ea<S>(insn->opcode, insn->src).read());
    uint32_t d = areg(field<S.dst_pos>(insn->opcode)), f;
    if constexpr (CC) {
        sub_with_flags<3>(d, s, 0, f);
        flags_store<S.flags_set>(f);
    }
    step_pc<S>();
}

// MULU, MULS: low words of source and Dn; the 32-bit product replaces Dn.
template <cpu68k_shape S, bool CC, bool SIGNED>
void op_mul(cpu68k_insn* insn) {
    uint32_t s = src_ea<S, 2>(insn->opcode, insn->src).read();
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    if constexpr (SIGNED) d = uint32_t(int32_t(int16_t(d)) * int32_t(int16_t(s)));
    else d = (d & 0xFFFF) * s;
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<3>(d));
    step_pc<S>();
}

// DIVU, DIVS: 32-bit Dn by the 16-bit source. A zero divisor traps; a
// quotient that does not fit 16 bits leaves Dn as it was and sets N and V.
// DIVS truncates toward zero; the remainder has the dividend's sign.
template <cpu68k_shape S, bool CC, bool SIGNED>
void op_div(cpu68k_insn* insn) {
    uint32_t s = src_ea<S, 2>(insn->opcode, insn->src).read();
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    if (s == 0) {
        cpu68k_exception(5, next_pc<S>());
        return;
    }
    uint32_t q, rem;
    bool overflow;
    if constexpr (SIGNED) {
        int64_t dividend = int32_t(d), divisor = int16_t(s);
        int64_t sq = dividend / divisor, sr = dividend % divisor;
        overflow = sq < -32768 || sq > 32767;
        q = uint32_t(sq);
        rem = uint32_t(sr);
    } else {
        q = d / s;
        rem = d % s;
        overflow = q > 0xFFFF;
    }
    if (overflow) {
        if constexpr (CC) flags_store<S.flags_set & (CC_N | CC_V | CC_C)>(SR_N | SR_V);
    } else {
        d = (rem << 16) | (q & 0xFFFF);
        if constexpr (CC) flags_store<S.flags_set>(flags_logic<2>(q));
    }
    step_pc<S>();
}

// AND, OR, EOR and their immediates (not those to SR or CCR).
template <cpu68k_shape S, bool CC, logic_op OP>
void op_logic(cpu68k_insn* insn) {
    uint32_t s = src_ea<S>(insn->opcode, insn->src).read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    uint32_t d = dst.read();
    uint32_t r = OP == logic_op::and_ ? d & s : OP == logic_op::or_ ? d | s : d ^ s;
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(r));
    step_pc<S>();
}

template <cpu68k_shape S, bool CC>
void op_not(cpu68k_insn* insn) {
    src_ea<S> dst(insn->opcode, insn->src);
    uint32_t r = ~dst.read();
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(r));
    step_pc<S>();
}

// TST: the operand is read even when no flag is wanted.
template <cpu68k_shape S, bool CC>
void op_tst(cpu68k_insn* insn) {
    uint32_t v = src_ea<S>(insn->opcode, insn->src).read();
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(v));
    step_pc<S>();
}

// TAS: flags from the byte, then the byte written back with bit 7 set.
template <cpu68k_shape S, bool CC>
void op_tas(cpu68k_insn* insn) {
    src_ea<S, 1> dst(insn->opcode, insn->src);
    uint32_t v = dst.read();
    dst.write(v | 0x80);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<1>(v));
    step_pc<S>();
}

}  // namespace cpu68k_ops
