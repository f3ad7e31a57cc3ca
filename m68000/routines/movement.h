// Data movement routines: MOVE (with MOVEA.L and MOVEQ), MOVEA.W, MOVEM,
// MOVEP, LEA, PEA, EXG, SWAP, EXT, CLR, LINK and UNLK.
#pragma once
#include <bit>
#include "m68000/routines/flags.h"

namespace cpu68k_ops {

// The flags MOVE has set when its write faults. A long is tested a word
// at a time: written at once to (An) or (An)+, a register source has set
// none yet and a memory source only those of its low word; with the
// destination's address to form first, all are set, except V and C from a
// register source to a displaced or absolute address.
template <cpu68k_shape S>
CPU68K_INLINE void move_fault_flags(uint32_t v) {
    constexpr uint32_t s = S.src_type, d = S.dst_type;
    constexpr bool register_source = !is_memory(s);
    if constexpr (S.size != 3 || d == OP_ADEC) {
        flags_store<S.flags_set>(flags_logic<S.size>(v));
    } else if constexpr (d == OP_AIND || d == OP_AINC) {
        if constexpr (!register_source) flags_store<S.flags_set>(flags_logic<2>(v));
    } else if constexpr (register_source) {
        flags_store<S.flags_set & (CC_N | CC_Z)>(flags_logic<3>(v));
    } else {
        flags_store<S.flags_set>(flags_logic<3>(v));
    }
}

// MOVE, MOVEQ (signed field source) and MOVEA.L (address register
// destination: all 32 bits, no flags). The source is read before the
// destination's address is formed; the flags are set before the write.
template <cpu68k_shape S, bool CC>
void op_move(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    uint32_t v = src.read();
    dst_ea<S> dst(insn->opcode, insn->dst);
    if (dst.odd()) [[unlikely]] {
        move_fault_flags<S>(v);
        faulted<S, true, access_kind::write>(insn, dst);
        return;
    }
    dst.write(v);
    if constexpr (CC && S.dst_type != OP_AREG) flags_store<S.flags_set>(flags_logic<S.size>(v));
    step_pc<S>();
}

// MOVEA.W: the word sign-extended into the whole address register.
template <cpu68k_shape S, bool CC>
void op_movea(cpu68k_insn* insn) {
    src_ea<S> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    areg(field<S.dst_pos>(insn->opcode)) = sext<S.size>(src.read());
    step_pc<S>();
}

// MOVEM: 4 clocks a word, 8 a long, for every register moved.
template <cpu68k_shape S>
CPU68K_INLINE void movem_clocks(uint32_t mask) {
    extra_clocks(std::popcount(mask) * (S.size == 3 ? 8u : 4u));
}

// MOVEM registers to memory. The mask walks from its lowest set bit up,
// low byte then high byte. For -(An) bit k is register 15 - k (A7 first,
// stored highest) and An takes the lowest address only after every store,
// so a stored An is its value before the instruction.
template <cpu68k_shape S, bool CC>
void op_movem_to_memory(cpu68k_insn* insn) {
    constexpr uint32_t z = S.size, n = size_bytes(z);
    uint32_t* r = regs();
    uint32_t mask = insn->src & 0xFFFF;
    if constexpr (S.dst_type == OP_ADEC) {
        uint32_t base = 8 + field<S.dst_pos>(insn->opcode);
        uint32_t a = r[base];
        if (mask && (a & 1)) [[unlikely]] {
            raise_address_error<S, true, access_kind::movem>(insn, a - n);
            return;
        }
        movem_clocks<S>(mask);
        for (uint32_t half = 0; half < 16; half += 8) {
            for (uint32_t m = (mask >> half) & 0xFF; m; m &= m - 1) {
                a -= n;
                mem_write<z>(a, r[15 - (half + cpu68k_lowbit[m])]);
            }
        }
        r[base] = a;
    } else {
        dst_ea<S> dst(insn->opcode, insn->dst);
        if (mask && faulted<S, true, access_kind::movem>(insn, dst)) return;
        movem_clocks<S>(mask);
        uint32_t a = dst.address();
        for (uint32_t half = 0; half < 16; half += 8) {
            for (uint32_t m = (mask >> half) & 0xFF; m; m &= m - 1) {
                mem_write<z>(a, r[half + cpu68k_lowbit[m]]);
                a += n;
            }
        }
    }
    step_pc<S>();
}

// MOVEM memory to registers: D0-D7 then A0-A7 from ascending addresses, a
// word sign-extended into the whole register. (An)+ leaves An after the last
// word read, whatever was loaded into it.
template <cpu68k_shape S, bool CC>
void op_movem_to_registers(cpu68k_insn* insn) {
    constexpr uint32_t z = S.size, n = size_bytes(z);
    uint32_t* r = regs();
    uint32_t mask = insn->src & 0xFFFF;
    uint32_t a;
    if constexpr (S.dst_type == OP_AINC) {
        a = areg(field<S.dst_pos>(insn->opcode));
        if (mask && (a & 1)) [[unlikely]] {
            raise_address_error<S, true, access_kind::movem>(insn, a);
            return;
        }
    } else {
        dst_ea<S> src(insn->opcode, insn->dst);
        if (mask && faulted<S, true, access_kind::movem>(insn, src)) return;
        a = src.address();
    }
    movem_clocks<S>(mask);
    for (uint32_t half = 0; half < 16; half += 8) {
        for (uint32_t m = (mask >> half) & 0xFF; m; m &= m - 1) {
            r[half + cpu68k_lowbit[m]] = sext<z>(mem_read<z>(a));
            a += n;
        }
    }
    if constexpr (S.dst_type == OP_AINC) areg(field<S.dst_pos>(insn->opcode)) = a;
    step_pc<S>();
}

// MOVEP memory to register: bytes at every other address, most significant
// first; a word replaces the low word of Dn.
template <cpu68k_shape S, bool CC>
void op_movep_to_register(cpu68k_insn* insn) {
    uint32_t a = src_ea<S, 1>(insn->opcode, insn->src).address();
    uint32_t v = 0;
    for (uint32_t i = 0; i < size_bytes(S.size); ++i) v = (v << 8) | mem_read<1>(a + 2 * i);
    dst_ea<S>(insn->opcode, insn->dst).write(v);
    step_pc<S>();
}

// MOVEP register to memory: the bytes of Dn, most significant first.
template <cpu68k_shape S, bool CC>
void op_movep_to_memory(cpu68k_insn* insn) {
    constexpr uint32_t n = size_bytes(S.size);
    uint32_t v = dreg(field<S.src_pos>(insn->opcode));
    uint32_t a = dst_ea<S, 1>(insn->opcode, insn->dst).address();
    for (uint32_t i = 0; i < n; ++i) mem_write<1>(a + 2 * i, v >> (8 * (n - 1 - i)));
    step_pc<S>();
}

// LEA: the whole 32-bit effective address into An.
template <cpu68k_shape S, bool CC>
void op_lea(cpu68k_insn* insn) {
    areg(field<S.dst_pos>(insn->opcode)) = src_ea<S, 3>(insn->opcode, insn->src).address();
    step_pc<S>();
}

// PEA: the effective address pushed as a long.
template <cpu68k_shape S, bool CC>
void op_pea(cpu68k_insn* insn) {
    const uint32_t a = src_ea<S, 3>(insn->opcode, insn->src).address();
    if (faulted_at<S, access_kind::push>(insn, sp() - 4)) return;
    push_long(a);
    step_pc<S>();
}

// The register index of a Dn or An slot.
template <uint32_t T, uint32_t POS>
CPU68K_INLINE uint32_t reg_index(uint16_t opcode) {
    static_assert(T == OP_DREG || T == OP_AREG, "register operand expected");
    return (T == OP_AREG ? 8 : 0) + field<POS>(opcode);
}

// EXG: swaps two whole registers.
template <cpu68k_shape S, bool CC>
void op_exg(cpu68k_insn* insn) {
    uint32_t* r = regs();
    uint32_t x = reg_index<S.src_type, S.src_pos>(insn->opcode);
    uint32_t y = reg_index<S.dst_type, S.dst_pos>(insn->opcode);
    uint32_t t = r[x];
    r[x] = r[y];
    r[y] = t;
    step_pc<S>();
}

// The one data register of SWAP and EXT, in whichever slot holds it.
template <cpu68k_shape S>
CPU68K_INLINE uint32_t& the_dreg(uint16_t opcode) {
    if constexpr (S.src_type == OP_DREG) return dreg(field<S.src_pos>(opcode));
    else return dreg(field<S.dst_pos>(opcode));
}

// SWAP: exchanges the halves of Dn.
template <cpu68k_shape S, bool CC>
void op_swap(cpu68k_insn* insn) {
    uint32_t& d = the_dreg<S>(insn->opcode);
    d = (d >> 16) | (d << 16);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<3>(d));
    step_pc<S>();
}

// EXT.W: byte to word (bits 16-31 kept); EXT.L: word to long.
template <cpu68k_shape S, bool CC>
void op_ext(cpu68k_insn* insn) {
    uint32_t& d = the_dreg<S>(insn->opcode);
    if constexpr (S.size == 2) d = (d & 0xFFFF0000) | (sext8(d) & 0xFFFF);
    else d = sext16(d);
    if constexpr (CC) flags_store<S.flags_set>(flags_logic<S.size>(d));
    step_pc<S>();
}

// CLR: a memory operand is read (value discarded) before zero is written.
template <cpu68k_shape S, bool CC>
void op_clr(cpu68k_insn* insn) {
    src_ea<S> dst(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, dst)) return;
    if constexpr (is_memory(S.src_type)) (void)dst.read();
    dst.write(0);
    if constexpr (CC) flags_store<S.flags_set>(SR_Z | (cpu68k_live_regs.sr & SR_X));
    step_pc<S>();
}

// The address register of LINK and UNLK, in whichever slot holds it.
template <cpu68k_shape S>
CPU68K_INLINE uint32_t the_areg_index(uint16_t opcode) {
    if constexpr (S.dst_type == OP_AREG) return 8 + field<S.dst_pos>(opcode);
    else return 8 + field<S.src_pos>(opcode);
}

// LINK An,#d: push An, An = A7, A7 += d.
template <cpu68k_shape S, bool CC>
void op_link(cpu68k_insn* insn) {
    uint32_t* r = regs();
    uint32_t n = the_areg_index<S>(insn->opcode);
    uint32_t v = r[n];
    if (faulted_at<S, access_kind::push>(insn, r[15] - 4)) return;
    push_long(v);
    r[n] = r[15];
    r[15] += sext16(insn->src);
    step_pc<S>();
}

// UNLK An: A7 = An, then An = (A7)+; UNLK A7 keeps the long it loaded.
template <cpu68k_shape S, bool CC>
void op_unlk(cpu68k_insn* insn) {
    uint32_t* r = regs();
    uint32_t n = the_areg_index<S>(insn->opcode);
    uint32_t old = r[n];
    if (faulted_at<S, access_kind::pop>(insn, old)) return;
    r[15] = old + 4;
    r[n] = mem68k_fetch_long(old);
    step_pc<S>();
}

}  // namespace cpu68k_ops
