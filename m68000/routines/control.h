// Program control, status register and system routines: Bcc, BSR, DBcc,
// DBRA, Scc (and SF, a NOP row), JMP, JSR, RTS, RTR, RTE, TRAP, TRAPV, CHK,
// ILLEGAL, line 1010 and 1111, RESET, STOP, NOP, MOVE to and from SR and CCR,
// ANDI, ORI and EORI to SR and CCR, MOVE to and from USP.
#pragma once
#include "m68000/routines/flags.h"
#include "base/machine_state.h"

namespace cpu68k_ops {

// Supervisor-only instructions in user mode raise vector 8 with their own
// address and do nothing else.
template <cpu68k_shape S>
CPU68K_INLINE bool privilege_violation() {
    if (supervisor()) return false;
    cpu68k_exception(8, cpu68k_live_regs.pc, kExceptionClocks);
    return true;
}

// A decoded branch target is tested only in the variant the decoder chose
// because it is odd.
template <cpu68k_shape S>
CPU68K_INLINE bool branch_faults(const cpu68k_insn* insn) {
    if constexpr (S.known_odd) return faulted_at<S, access_kind::jump>(insn, insn->src);
    else return false;
}

// Bcc (BRA is condition T): the decoded target when the condition holds.
// A taken short branch costs 2 more than one not taken, a word branch not
// taken 2 more than one taken.
template <cpu68k_shape S, bool CC>
void op_bcc(cpu68k_insn* insn) {
    if (condition_holds<S.condition>(cpu68k_live_regs.sr)) {
        if (branch_faults<S>(insn)) return;
        if constexpr (S.words == 1) extra_clocks(2);
        cpu68k_live_regs.pc = insn->src;
    } else {
        if constexpr (S.words == 2) extra_clocks(2);
        step_pc<S>();
    }
}

// BSR: push the next instruction's address, jump.
template <cpu68k_shape S, bool CC>
void op_bsr(cpu68k_insn* insn) {
    if (faulted_at<S, access_kind::push>(insn, sp() - 4)) return;
    push_long(next_pc<S>());
    if (branch_faults<S>(insn)) return;
    cpu68k_live_regs.pc = insn->src;
}

// DBcc and DBRA: fall through when the condition holds (2 clocks more);
// otherwise decrement the low word of Dn and branch unless it was 0 (4
// clocks more when it was).
template <cpu68k_shape S, bool CC, bool ALWAYS_DECREMENT>
void op_dbcc(cpu68k_insn* insn) {
    if constexpr (!ALWAYS_DECREMENT) {
        if (condition_holds<S.condition>(cpu68k_live_regs.sr)) {
            extra_clocks(2);
            step_pc<S>();
            return;
        }
    }
    uint32_t& d = dreg(field<S.dst_pos>(insn->opcode));
    uint32_t count = d & 0xFFFF;
    if (count != 0) {
        if (branch_faults<S>(insn)) return;
        d = (d & 0xFFFF0000) | ((count - 1) & 0xFFFF);
        cpu68k_live_regs.pc = insn->src;
    } else {
        d |= 0xFFFF;
        extra_clocks(4);
        step_pc<S>();
    }
}

// Scc: 0xFF or 0x00 to the byte operand (a data register takes 2 clocks
// more for 0xFF).
template <cpu68k_shape S, bool CC>
void op_scc(cpu68k_insn* insn) {
    const bool holds = condition_holds<S.condition>(cpu68k_live_regs.sr);
    if constexpr (S.src_type == OP_DREG) {
        if (holds) extra_clocks(2);
    }
    src_ea<S, 1>(insn->opcode, insn->src).write(holds ? 0xFF : 0x00);
    step_pc<S>();
}

// NOP, and SF, whose forms are NOP rows with a byte operand: writes 0x00.
template <cpu68k_shape S, bool CC>
void op_nop(cpu68k_insn* insn) {
    if constexpr (S.src_type != OP_NONE) src_ea<S, 1>(insn->opcode, insn->src).write(0);
    step_pc<S>();
}

// The target of JMP and JSR: through registers always tested, a known one
// only when the decoder found it odd.
template <cpu68k_shape S>
CPU68K_INLINE bool jump_faults(const cpu68k_insn* insn, uint32_t target) {
    if constexpr (S.known_odd || !is_known_address(S.src_type)) return faulted_at<S, access_kind::jump>(insn, target);
    else return false;
}

template <cpu68k_shape S, bool CC>
void op_jmp(cpu68k_insn* insn) {
    const uint32_t target = src_ea<S, 3>(insn->opcode, insn->src).address();
    if (jump_faults<S>(insn, target)) return;
    cpu68k_live_regs.pc = target;
}

// JSR: the address is formed before the push, so JSR (A7) uses the old A7.
template <cpu68k_shape S, bool CC>
void op_jsr(cpu68k_insn* insn) {
    uint32_t target = src_ea<S, 3>(insn->opcode, insn->src).address();
    if (jump_faults<S>(insn, target)) return;
    if (faulted_at<S, access_kind::push>(insn, sp() - 4)) return;
    push_long(next_pc<S>());
    cpu68k_live_regs.pc = target;
}

template <cpu68k_shape S, bool CC>
void op_rts(cpu68k_insn* insn) {
    if (faulted_at<S, access_kind::pop>(insn, sp())) return;
    const uint32_t target = pop_long();
    if (faulted_at<S, access_kind::jump>(insn, target)) return;
    cpu68k_live_regs.pc = target;
}

// RTR: the stacked word's low byte gives the condition codes.
template <cpu68k_shape S, bool CC>
void op_rtr(cpu68k_insn* insn) {
    if (faulted_at<S, access_kind::pop>(insn, sp())) return;
    uint32_t ccr = mem68k_fetch_word(sp());
    const uint32_t target = mem68k_fetch_long(sp() + 2);
    sp() += 6;
    set_ccr(ccr);
    if (faulted_at<S, access_kind::jump>(insn, target)) return;
    cpu68k_live_regs.pc = target;
}

// RTE: status word and return address off the supervisor stack; entering
// user mode swaps the stack pointers.
template <cpu68k_shape S, bool CC>
void op_rte(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    if (faulted_at<S, access_kind::pop>(insn, sp())) return;
    uint32_t sr = mem68k_fetch_word(sp());
    const uint32_t target = mem68k_fetch_long(sp() + 2);
    sp() += 6;
    set_sr(sr);
    cpu68k_regs_state.in_illegal = 0;
    if (faulted_at<S, access_kind::jump>(insn, target)) return;
    cpu68k_live_regs.pc = target;
}

template <cpu68k_shape S, bool CC>
void op_trap(cpu68k_insn* insn) {
    cpu68k_exception(32 + int(insn->src & 15), next_pc<S>(), kExceptionClocks);
}

template <cpu68k_shape S, bool CC>
void op_trapv(cpu68k_insn*) {
    if (cpu68k_live_regs.sr & SR_V) cpu68k_exception(7, next_pc<S>(), kExceptionClocks);
    else step_pc<S>();
}

// CHK: traps (vector 6) when the low word of Dn is above the bound or
// negative, both taken as signed; N tells whether Dn is negative, Z V C are
// cleared. The chip tests "above" first, on the flags of Dn - bound, and
// takes 2 clocks more when only the sign traps.
template <cpu68k_shape S, bool CC>
void op_chk(cpu68k_insn* insn) {
    src_ea<S, 2> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    const uint32_t bound = src.read();
    const uint32_t value = dreg(field<S.dst_pos>(insn->opcode)) & 0xFFFF;
    const uint32_t diff = (value - bound) & 0xFFFF;
    const bool n = diff & 0x8000, v = (value ^ bound) & (value ^ diff) & 0x8000;
    const bool above = diff != 0 && (!n || v);
    const bool negative = value & 0x8000;
    if (!above && !negative) {
        if constexpr (CC) flags_store<S.flags_set>(0);
        step_pc<S>();
        return;
    }
    flags_store<S.flags_set>(negative ? uint32_t(SR_N) : 0u);
    constexpr uint32_t kTrapClocks = 38 + cpu68k_table::ea_time(S.src_type, 2);
    cpu68k_exception(6, next_pc<S>(), above ? kTrapClocks : kTrapClocks + 2);
}

// Line 1010 and line 1111 opcodes trap with their own address.
template <cpu68k_shape S, bool CC, int VECTOR>
void op_line(cpu68k_insn*) {
    cpu68k_exception(VECTOR, cpu68k_live_regs.pc, kExceptionClocks);
}

// ILLEGAL: the illegal-instruction exception with its own address.
template <cpu68k_shape S, bool CC>
void op_illegal(cpu68k_insn*) {
    cpu68k_exception(4, cpu68k_live_regs.pc, kExceptionClocks);
}

// RESET pulses the reset output, which reaches nothing the program can see
// on the console; the processor itself is unchanged.
template <cpu68k_shape S, bool CC>
void op_reset(cpu68k_insn*) {
    if (privilege_violation<S>()) return;
    step_pc<S>();
}

// STOP: loads sr and idles until an interrupt above the new mask (the
// frame loop, told through the block cut, passes the time; cpu68k_interrupt
// wakes it, stacking the address after STOP).
template <cpu68k_shape S, bool CC>
void op_stop(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    set_sr(insn->src);
    cpu68k_regs_state.stop = CPU68K_STOPPED;
    step_pc<S>();
    cpu68k_cut_clocks = insn->clocks;
    cpu68k_block_cut = true;
}
// MOVE from SR: the 16-bit sr to a data register's low word or memory.
// A memory operand is read before it is written.
template <cpu68k_shape S, bool CC>
void op_move_from_sr(cpu68k_insn* insn) {
    src_ea<S, 2> dst(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, dst)) return;
    dst.write(cpu68k_live_regs.sr & 0xFFFF);
    step_pc<S>();
}

// MOVE to CCR (a word operand, its low byte) and MOVE to SR (supervisor only).
template <cpu68k_shape S, bool CC>
void op_move_to_sr(cpu68k_insn* insn) {
    if constexpr (S.size != 1) {
        if (privilege_violation<S>()) return;
    }
    src_ea<S, 2> src(insn->opcode, insn->src);
    if (faulted<S, false, access_kind::read>(insn, src)) return;
    if constexpr (S.size == 1) set_ccr(src.read());
    else set_sr(src.read());
    step_pc<S>();
}

// ANDI, ORI, EORI to CCR (byte) and to SR (word, supervisor only).
template <cpu68k_shape S, bool CC, logic_op OP>
void op_logic_sr(cpu68k_insn* insn) {
    uint32_t s = insn->src;
    if constexpr (S.size == 1) {
        s &= 0xFF;
        uint32_t ccr = cpu68k_live_regs.sr & 0xFF;
        set_ccr(OP == logic_op::and_ ? ccr & s : OP == logic_op::or_ ? ccr | s : ccr ^ s);
    } else {
        if (privilege_violation<S>()) return;
        uint32_t sr = cpu68k_live_regs.sr & 0xFFFF;
        set_sr(OP == logic_op::and_ ? sr & s : OP == logic_op::or_ ? sr | s : sr ^ s);
    }
    step_pc<S>();
}

// The address register of MOVE to and from USP, in whichever slot holds it.
template <cpu68k_shape S>
CPU68K_INLINE uint32_t& usp_areg(uint16_t opcode) {
    if constexpr (S.src_type == OP_AREG) return areg(field<S.src_pos>(opcode));
    else return areg(field<S.dst_pos>(opcode));
}

// In supervisor mode sp_other holds the user stack pointer.
template <cpu68k_shape S, bool CC>
void op_move_to_usp(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    cpu68k_regs_state.sp_other = usp_areg<S>(insn->opcode);
    step_pc<S>();
}

template <cpu68k_shape S, bool CC>
void op_move_from_usp(cpu68k_insn* insn) {
    if (privilege_violation<S>()) return;
    usp_areg<S>(insn->opcode) = cpu68k_regs_state.sp_other;
    step_pc<S>();
}

}  // namespace cpu68k_ops
