// Arithmetic and logic routines: ADD, SUB (with their immediate and quick
// forms), ADDA, SUBA, ADDX, SUBX, NEG, NEGX, CMP (CMPI, CMPM, CMPA.L), CMPA.W,
// MULU, MULS, DIVU, DIVS, AND, OR, EOR, NOT, TST and TAS.
#pragma once
#include <bit>
#include "m68000/routines/flags.h"

namespace cpu68k_ops {

// ADD and SUB in every form. An address register destination (ADDQ, SUBQ
// to An) takes the value on all 32 bits and changes no flag.
template <cpu68k_shape S, bool CC, bool SUB>
void op_add_sub(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    if constexpr (S.dst_type == OP_AREG) {
        uint32_t& a = areg(field<S.dst_pos>(insn->opcode));
        a = SUB ? a - s : a + s;
    } else {
        dst_ea<S> dst(insn->opcode, insn->dst);
        if (faulted<S, true, access_kind::read>(insn, dst)) return;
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
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = sext<S.size>(src.read());
    uint32_t& a = areg(field<S.dst_pos>(insn->opcode));
    a = SUB ? a - s : a + s;
    step_pc<S>();
}

// ADDX, SUBX: X is the carry in; Z only cleared. The source is read (and
// -(Ay) decreased) before the destination's address is formed.
template <cpu68k_shape S, bool CC, bool SUB>
void op_addx_subx(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    if (faulted<S, true, access_kind::second_read>(insn, dst)) return;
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
    if (faulted<S, false, access_kind::read>(insn, dst)) return;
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
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    constexpr access_kind kDst = is_memory(S.src_type) ? access_kind::second_read : access_kind::read;
    if (faulted<S, true, kDst>(insn, dst)) return;
    uint32_t d = dst.read(), f;
    if constexpr (CC) {
        sub_with_flags<S.size>(d, s, 0, f);
        flags_store<S.flags_set>(f);
    }
    step_pc<S>();
}

// CMPA.W: the sign-extended word against all 32 bits of An.
template <cpu68k_shape S, bool CC>
void op_cmpa(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = sext<S.size>(src.read());
    uint32_t d = areg(field<S.dst_pos>(insn->opcode)), f;
    if constexpr (CC) {
        sub_with_flags<3>(d, s, 0, f);
        flags_store<S.flags_set>(f);
    }
    step_pc<S>();
}

// MULU, MULS: low words of source and Dn; the 32-bit product replaces Dn.
// Two clocks for each 1 bit of the source (MULU), or each change between
// neighbouring bits of the source with a 0 below it (MULS).
template <cpu68k_shape S, bool CC, bool SIGNED>
void op_mul(cpu68k_insn* insn) {
    src_ea<S, 2> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    if constexpr (SIGNED) {
        extra_clocks(2 * std::popcount((s ^ (s << 1)) & 0xFFFF));
        d = uint32_t(int32_t(int16_t(d)) * int32_t(int16_t(s)));
    } else {
        extra_clocks(2 * std::popcount(s));
        d = (d & 0xFFFF) * s;
    }
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<3>(d));
    step_pc<S>();
}

// Clocks of DIVU and DIVS beyond the effective address, which follow the
// chip's shift-and-subtract steps (published cycle-exact counts).
constexpr uint32_t divu_clocks(uint32_t dividend, uint32_t divisor) {
    if ((dividend >> 16) >= divisor) return 10;   // overflow, found at once
    uint32_t steps = 38;
    const uint32_t high = divisor << 16;
    for (int i = 0; i < 15; ++i) {
        const bool carry = dividend & 0x80000000u;
        dividend <<= 1;
        if (carry) {
            dividend -= high;
        } else {
            steps += 2;
            if (dividend >= high) {
                dividend -= high;
                steps -= 1;
            }
        }
    }
    return steps * 2;
}
constexpr uint32_t divs_clocks(int32_t dividend, int16_t divisor) {
    uint32_t steps = dividend < 0 ? 7 : 6;
    const uint32_t abs_dividend = dividend < 0 ? 0u - uint32_t(dividend) : uint32_t(dividend);
    const uint32_t abs_divisor = divisor < 0 ? uint32_t(-int32_t(divisor)) : uint32_t(divisor);
    if ((abs_dividend >> 16) >= abs_divisor) return (steps + 2) * 2;   // overflow, found at once
    uint32_t quotient = abs_dividend / abs_divisor;
    steps += 55;
    if (divisor >= 0) steps += dividend >= 0 ? -1u : 1u;
    for (int i = 0; i < 15; ++i) {
        if (!(quotient & 0x8000)) steps += 1;
        quotient <<= 1;
    }
    return steps * 2;
}

// DIVU, DIVS: 32-bit Dn by the 16-bit source. A zero divisor traps; a
// quotient that does not fit 16 bits leaves Dn as it was, with V set.
// DIVS truncates toward zero; the remainder has the dividend's sign.
template <cpu68k_shape S, bool CC, bool SIGNED>
void op_div(cpu68k_insn* insn) {
    src_ea<S, 2> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    if (s == 0) {
        cpu68k_exception(5, next_pc<S>(), 38 + cpu68k_table::ea_time(S.src_type, 2));
        return;
    }
    uint32_t q, rem;
    bool overflow;
    if constexpr (SIGNED) {
        extra_clocks(divs_clocks(int32_t(d), int16_t(s)));
        int64_t dividend = int32_t(d), divisor = int16_t(s);
        int64_t sq = dividend / divisor, sr = dividend % divisor;
        overflow = sq < -32768 || sq > 32767;
        q = uint32_t(sq);
        rem = uint32_t(sr);
    } else {
        extra_clocks(divu_clocks(d, s));
        q = d / s;
        rem = d % s;
        overflow = q > 0xFFFF;
    }
    if (overflow) {
        if constexpr (CC) flags_store<S.flags_set>(SR_N | SR_V);
    } else {
        d = (rem << 16) | (q & 0xFFFF);
        if constexpr (CC) flags_store<S.flags_set>(flags_logic<2>(q));
    }
    step_pc<S>();
}

// AND, OR, EOR and their immediates (not those to SR or CCR).
template <cpu68k_shape S, bool CC, logic_op OP>
void op_logic(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t s = src.read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    if (faulted<S, true, access_kind::read>(insn, dst)) return;
    uint32_t d = dst.read();
    uint32_t r = OP == logic_op::and_ ? d & s : OP == logic_op::or_ ? d | s : d ^ s;
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(r));
    step_pc<S>();
}

template <cpu68k_shape S, bool CC>
void op_not(cpu68k_insn* insn) {
    src_ea<S> dst(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, dst)) return;
    uint32_t r = ~dst.read();
    dst.write(r);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(r));
    step_pc<S>();
}

// TST: the operand is read even when no flag is wanted.
template <cpu68k_shape S, bool CC>
void op_tst(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t v = src.read();
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(v));
    step_pc<S>();
}

// TAS: flags from the byte, then bit 7 set. On memory the console's bus
// never completes the read-modify-write cycle: the byte stays as it was.
template <cpu68k_shape S, bool CC>
void op_tas(cpu68k_insn* insn) {
    src_ea<S, 1> dst(insn->opcode, insn->src);
    uint32_t v = dst.read();
    if constexpr (!is_memory(S.src_type)) dst.write(v | 0x80);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<1>(v));
    step_pc<S>();
}

}  // namespace cpu68k_ops
